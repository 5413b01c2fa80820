#pragma once

#include <array>
#include "plugin/core/AutomatableParamIndex.h"

/** Undo and redo history of the automatable values.

    The history is a list of steps. A step holds the live values and the cells
    of the snapshot they were heard in, so undoing an edit puts back what that
    snapshot stored as well as what was heard (the two differ for a value that
    a recall flag kept live across a switch). A new step starts when a gesture
    begins or ends after a quiet spell (mergeWindowMs) with no gesture open, so
    one drag, and several quick drags in a row, make one step; it opens with
    its first change, so gestures that change nothing make none. Changes without
    gestures update the current step only, except SNAPSHOT: a step must never
    pair one row's values with another row's number, so a change of SNAPSHOT
    starts a step of its own whenever no other gesture is open, however soon it
    follows an edit; the recall it causes joins that step. The first gesture
    after a recall, an undo, a redo or a restore starts a new step however soon
    it comes, so an edit made right after an undo drops the redo branch instead
    of slipping into the step the undo went back to. A restore that changes
    values is a step of its own too, except the first one into a history that
    holds no step yet (a host opening a session): the history starts from it.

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

    /** One step holding these values (and cells equal to them); the merge window starts at nowMs. */
    void start (const Entry& values, double nowMs) noexcept;

    void valueChanged (int index, float value, double nowMs) noexcept;
    void gesture (int index, bool starting, double nowMs) noexcept;

    /** The current step takes what is live now and the selected snapshot's cells. */
    void follow (const Entry& values, const Entry& cells) noexcept;

    /** The recall of a SNAPSHOT change has been applied. */
    void snapshotRecalled() noexcept
    {
        recallPending = false;
        oweStepOnNextGesture();
    }
    /** A restore left these values and cells: a step of its own when they differ
        from the current one, unless the history holds no step yet. */
    void restored (const Entry& values, const Entry& cells, double nowMs) noexcept;

    void stepBack() noexcept;
    void stepForward() noexcept;
    void finishApply() noexcept;

    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position + 1 < count; }
    float getValue (int index) const noexcept;
    const Entry& getCurrentEntry() const noexcept { return at (position).values; }
    /** The selected snapshot's cells as the current step holds them. */
    const Entry& getCurrentCells() const noexcept { return at (position).cells; }
    int getPosition() const noexcept { return position; }
    int getNumEntries() const noexcept { return count; }

    /** Equal when every later call leaves the two alike (what happened only
        between gestures and left no trace is not compared). */
    bool operator== (const KVQqUndoManager& other) const noexcept;
    bool operator!= (const KVQqUndoManager& other) const noexcept { return ! (*this == other); }

private:
    struct Step
    {
        Entry values {};
        Entry cells {};
    };

    void gestureEvent (bool mayOpenStep, double nowMs, bool whateverTheWindow = false) noexcept;
    /** A value or cell of the current step is about to change. */
    void changed() noexcept;
    /** After a recall, an undo, a redo or a restore. */
    void oweStepOnNextGesture() noexcept;
    void openStep() noexcept;
    Step& at (int i) noexcept { return ring[(size_t) ((first + i) % maxEntries)]; }
    const Step& at (int i) const noexcept { return ring[(size_t) ((first + i) % maxEntries)]; }

    std::array<Step, maxEntries> ring {};
    int first = 0, count = 1, position = 0;
    int openGestures = 0;
    bool applying = false;
    bool recallPending = false;
    bool stepOnNextGesture = false;
    bool stepWanted = false;        // a gesture began a step; the first change opens it
    bool touchedInGestures = false; // a change, undo, redo, recall or restore since the outermost open gesture began

    struct Quiet
    {
        double lastEventTime = 0.0;
        bool stepOnNextGesture = false;
    } beforeGestures; // as they were when the outermost open gesture began
    bool snapshotGestureOpen = false;
    double lastEventTime = 0.0;
};
