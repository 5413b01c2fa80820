#pragma once

#include "library/params/VtParamsManager.h"

#include <utility>
#include <vector>

namespace juce
{

/** The store gestures one control has opened and not yet closed.

    A control may open a gesture inside another of its own (a value typed
    while the knob is held: the text box commits on a later turn, during the
    drag; an accessibility set inside a drag). A single "open" flag is cleared
    by the inner end and the outer one is then never closed when the control
    goes away mid-press; the host would see no gesture of that parameter again
    for the life of the instance, because the store outlives editors. This set
    counts the opens per index, closes only what it opened (an end with
    nothing open is dropped) and closes whatever is left when it is destroyed.

    What one user action changes (a typed value, a click, a key, a wheel
    notch) goes through write or around: each opens a gesture of its own around
    the change, so the host hears begin, value, end, as for a drag, and the
    undo history starts a step for it instead of folding it into the last one.

    Message thread only, like the controls that own it.
*/
class VtOpenGestures
{
public:
    using Source = VtParamsManager::AutomatableParamListener;

    struct Write
    {
        int index;
        float value;
    };

    /** The store must outlive this set, unless it is set to null first. */
    VtOpenGestures (VtParamsManager* storeToUse, Source* sourceToUse) noexcept : store (storeToUse), source (sourceToUse) {}
    ~VtOpenGestures() { endAll(); }

    /** Opens a gesture on index in the store and counts it. */
    void begin (int index);
    /** Closes one gesture this set opened on index; nothing when none is open. */
    void end (int index);
    /** Closes every gesture still open, in the order they were opened. */
    void endAll();

    /** Writes the values in order, in the source's name, as one edit: every
        index's gesture opens before the first value and closes after the last. */
    void write (const std::vector<Write>& writes);
    void write (int index, float value) { write ({ { index, value } }); }

    /** Runs change, which writes index through the control (a slider's
        setValue), as one edit inside a gesture of its own. */
    template <typename Change>
    void around (int index, Change&& change)
    {
        begin (index);
        change();
        end (index);
    }

    /** Binds to another store (any gestures still open are closed first). */
    void setStore (VtParamsManager* newStore)
    {
        endAll();
        store = newStore;
    }

    int openCount (int index) const noexcept;
    bool anyOpen() const noexcept { return ! open.empty(); }

private:
    VtParamsManager* store;
    Source* source;
    std::vector<std::pair<int, int>> open; // (index, count), in order of first open

    JUCE_DECLARE_NON_COPYABLE (VtOpenGestures)
};

} // namespace juce
