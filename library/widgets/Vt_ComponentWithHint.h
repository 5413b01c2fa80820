#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include <functional>
#include <utility>

namespace juce
{

/** Adds a hover callback to any component class T, so that a control can tell
    the hint bar what it stands for.

    The hint protocol is two non-automatable values of the store: one holds the
    index of the hovered automatable parameter, the other the index of the
    hovered non-automatable value; -1 means nothing is hovered. The writes name
    no source, so every listener of those values hears them.
*/
template <class T>
class Vt_ComponentWithHint : public T
{
public:
    /** Store indices of the two hint values. */
    static constexpr int automatableHintIndex = 42;
    static constexpr int nonAutomatableHintIndex = 43;

    template <typename... Args>
    explicit Vt_ComponentWithHint (Args&&... args) : T (std::forward<Args> (args)...)
    {}

    ~Vt_ComponentWithHint() override = default;

    /** Called with true when the mouse enters, false when it leaves. */
    std::function<void (bool)> onMouseOverChanged;

    void mouseEnter (const MouseEvent& e) override
    {
        T::mouseEnter (e);
        notifyMouseOver (true);
    }

    void mouseExit (const MouseEvent& e) override
    {
        T::mouseExit (e);
        notifyMouseOver (false);
    }

    /** Hovering writes hintId to the automatable hint value, leaving writes -1.
        The store must outlive the component. */
    void setHint (VtParamsManager* manager, int hintId)
    {
        onMouseOverChanged = makeHintWriter (manager, automatableHintIndex, hintId);
    }

    /** The same for a control that stands for a non-automatable value. */
    void setNonAutomatableHint (VtParamsManager* manager, int hintId)
    {
        onMouseOverChanged = makeHintWriter (manager, nonAutomatableHintIndex, hintId);
    }

    static std::function<void (bool)> makeHintWriter (VtParamsManager* manager, int storeIndex, int hintId)
    {
        return [manager, storeIndex, hintId] (bool over) {
            if (manager != nullptr)
                manager->setNonAutomatableValue (nullptr, storeIndex, var (over ? hintId : -1));
        };
    }

protected:
    void notifyMouseOver (bool over)
    {
        if (onMouseOverChanged)
            onMouseOverChanged (over);
    }
};

} // namespace juce
