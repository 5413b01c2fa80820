#pragma once

#include <JuceHeader.h>
#include <array>
#include <functional>
#include "library/params/VtParamsManager.h"
#include "library/processor/VtClock.h"
#include "plugin/core/AutomatableParamIndex.h"

/** Undo and redo history of the automatable values.

    The history is a list of complete value sets. A new set starts when a gesture
    begins or ends after a quiet spell (mergeWindowMs) with no gesture open, so
    one drag, and several quick drags in a row, make one step. Changes without
    gestures update the current set only, except SNAPSHOT: a set must never pair
    one row's values with another row's number, so a change of SNAPSHOT starts a
    step of its own whenever no other gesture is open, however soon it follows
    an edit; the recall it causes joins that step, however late it runs, and the
    first gesture after the recall starts the next step.
    Publishes CAN UNDO and CAN REDO.
*/
class KVQqUndoManager : public juce::VtParamsManager::AutomatableParamListener
{
public:
    using Entry = std::array<float, NUM_AUTOMATABLE_PARAMS>;

    explicit KVQqUndoManager (juce::VtParamsManager& store);

    void automatableParamChanged (int index, float value) override;
    void automatableParamGesture (int index, bool starting) override;

    /** The store has recalled the selected snapshot. */
    void snapshotRecalled() noexcept
    {
        recallPending = false;
        stepAfterRecall = true;
    }
    /** The values a restore announces next form a step of their own, however
        soon after the last edit they come. */
    void restoreAnnounced() noexcept { stepAfterRecall = true; }

    void stepBack();
    void stepForward();
    void finishApply();
    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position + 1 < (int) entries.size(); }
    float getValue (int index) const;
    const Entry& getCurrentEntry() const noexcept { return entries[(size_t) position]; }
    int getPosition() const noexcept { return position; }
    int getNumEntries() const noexcept { return (int) entries.size(); }

    /** The clock of the merge window. */
    void setClock (const juce::VtClock& newClock);

    static constexpr int mergeWindowMs = 500;
    static constexpr int maxEntries = 33;

private:
    void gestureEvent (bool mayOpenStep, bool whateverTheWindow = false);
    void openStep();
    void publish();
    juce::int64 nowMs() const noexcept { return (juce::int64) clock->nowMs(); }

    juce::VtParamsManager& store;
    const juce::VtClock* clock = &juce::VtClock::monotonic();
    int openGestures = 0;
    bool applying = false;
    bool recallPending = false;
    bool stepAfterRecall = false;
    bool snapshotGestureOpen = false;
    int position = 0;
    juce::int64 lastEventTime = 0;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqUndoManager)
};
