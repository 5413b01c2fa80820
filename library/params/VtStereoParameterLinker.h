#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include <atomic>

namespace juce
{

/** Couples a left and a right automatable value of one store, switched on and
    off by a third (the link switch).

    A change to one side is not applied to the other at once: it is described as
    a short action message ("op|partner index|value") and broadcast, and a linker
    that receives it applies it with itself as the source. The partner therefore
    moves after the notification that reported the first change has returned,
    and its own change, coming from the linker, is never mirrored back. Changes
    from the host or the unit are not mirrored: each side reaches the host and the
    unit on its own.

    Register the linker as an action listener of its own broadcaster to couple a
    pair within one store. Message thread only.
*/
class VtStereoParameterLinker : public ActionListener,
                                public ActionBroadcaster,
                                public VtParamsManager::AutomatableParamListener
{
public:
    enum Operation
    {
        setValue = 1,
        beginGesture = 2,
        endGesture = 3
    };

    /** Listens to the three indices of the store, which must outlive the linker;
        takes the link switch's current value. */
    VtStereoParameterLinker (VtParamsManager& store, int linkIndex, int leftIndex, int rightIndex);
    ~VtStereoParameterLinker() override;

    bool isLinked() const noexcept { return linked.load(); }

    void actionListenerCallback (const String& message) override;
    void automatableParamChangedBy (AutomatableParamListener* source, int index, float value) override;
    void automatableParamGestureBy (AutomatableParamListener* source, int index, bool starting) override;

private:
    bool isMirrored (AutomatableParamListener* source) const;
    int partnerOf (int index) const noexcept;

    VtParamsManager* manager;
    int linkIndex, leftIndex, rightIndex;
    std::atomic<bool> linked { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtStereoParameterLinker)
};

} // namespace juce
