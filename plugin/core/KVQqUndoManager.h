#pragma once

#include <array>
#include "plugin/core/AutomatableParamIndex.h"

/** Undo and redo history of the automatable values.

    The history is a list of complete value sets. A new set starts when a gesture
    begins or ends after a quiet spell (mergeWindowMs) with no gesture open, so
    one drag, and several quick drags in a row, make one step. Changes without
    gestures update the current set only, except SNAPSHOT: a set must never pair
    one row's values with another row's number, so a change of SNAPSHOT starts a
    step of its own whenever no other gesture is open, however soon it follows
    an edit; the recall it causes joins that step, and the first gesture after
    the recall starts the next step. A restore that changes values is a step of
    its own too.

    A plain value class: the store changes it while it applies its changes in
    order, on whichever thread does that, so it keeps its steps in a fixed ring
    and never allocates. Times are the milliseconds of the change being applied.
*/
class KVQqUndoManager
{
public:
    using Entry = std::array<float, NUM_AUTOMATABLE_PARAMS>;

    static constexpr int mergeWindowMs = 500;
    static constexpr int maxEntries = 33;

    /** One set holding these values; the merge window starts at nowMs. */
    void start (const Entry& values, double nowMs) noexcept;

    void valueChanged (int index, float value, double nowMs) noexcept;
    void gesture (int index, bool starting, double nowMs) noexcept;

    /** The recall of a SNAPSHOT change has been applied. */
    void snapshotRecalled() noexcept
    {
        recallPending = false;
        stepAfterRecall = true;
    }
    /** A restore left these values: a step of its own when they differ from the set. */
    void restored (const Entry& values, double nowMs) noexcept;

    void stepBack() noexcept;
    void stepForward() noexcept;
    void finishApply() noexcept { applying = false; }

    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position + 1 < count; }
    float getValue (int index) const noexcept;
    const Entry& getCurrentEntry() const noexcept { return at (position); }
    int getPosition() const noexcept { return position; }
    int getNumEntries() const noexcept { return count; }

    bool operator== (const KVQqUndoManager& other) const noexcept;
    bool operator!= (const KVQqUndoManager& other) const noexcept { return ! (*this == other); }

private:
    void gestureEvent (bool mayOpenStep, double nowMs, bool whateverTheWindow = false) noexcept;
    void openStep() noexcept;
    Entry& at (int i) noexcept { return ring[(size_t) ((first + i) % maxEntries)]; }
    const Entry& at (int i) const noexcept { return ring[(size_t) ((first + i) % maxEntries)]; }

    std::array<Entry, maxEntries> ring {};
    int first = 0, count = 1, position = 0;
    int openGestures = 0;
    bool applying = false;
    bool recallPending = false;
    bool stepAfterRecall = false;
    bool snapshotGestureOpen = false;
    double lastEventTime = 0.0;
};
