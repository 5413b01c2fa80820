#include "plugin/core/KVQqUndoManager.h"
#include <JuceHeader.h>

void KVQqUndoManager::start (const Entry& values, double nowMs) noexcept
{
    *this = {};
    ring[0] = { values, values };
    lastEventTime = nowMs;
}

void KVQqUndoManager::valueChanged (int index, float value, double nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS))
        return;

    const bool changes = ! (at (position).values[(size_t) index] == value);

    if (index == SNAPSHOT && ! applying && changes)
    {
        // Open the step while the set still names the row its values came from;
        // the recall joins it, as does an open edit.
        const int otherGestures = openGestures - (snapshotGestureOpen ? 1 : 0);

        if (! recallPending && otherGestures == 0)
            openStep();

        lastEventTime = nowMs;
        recallPending = true;
    }

    if (changes)
        changed();

    at (position).values[(size_t) index] = value;
}

void KVQqUndoManager::gesture (int index, bool starting, double nowMs) noexcept
{
    // An end with no gesture open ends nothing.
    if (applying || (! starting && openGestures == 0))
        return;

    if (starting && openGestures == 0)
    {
        beforeGestures = { lastEventTime, stepOnNextGesture };
        touchedInGestures = false;
    }

    if (index == SNAPSHOT)
    {
        // SNAPSHOT's own gesture never opens a step: its change of value does.
        snapshotGestureOpen = starting;
        gestureEvent (false, nowMs);
    }
    else
    {
        const bool opensWhateverTheWindow = starting && stepOnNextGesture && ! recallPending;
        gestureEvent (! recallPending, nowMs, opensWhateverTheWindow);

        if (starting && ! recallPending)
            stepOnNextGesture = false;
    }

    openGestures += starting ? 1 : -1;

    // Gestures that changed nothing (a double-click that opens a value box)
    // leave no trace: no step, and the merge window and the step owed after
    // an undo are as they were before them.
    if (! starting && openGestures == 0 && ! touchedInGestures)
    {
        stepWanted = false;
        lastEventTime = beforeGestures.lastEventTime;
        stepOnNextGesture = beforeGestures.stepOnNextGesture;
    }
}

void KVQqUndoManager::changed() noexcept
{
    touchedInGestures = true;

    if (stepWanted)
        openStep();
}

void KVQqUndoManager::oweStepOnNextGesture() noexcept
{
    stepOnNextGesture = true;
    touchedInGestures = true;
}

void KVQqUndoManager::follow (const Entry& values, const Entry& cells) noexcept
{
    if (! (values == at (position).values && cells == at (position).cells))
        changed();

    auto& step = at (position); // changed() may have opened a step
    step.values = values;
    step.cells = cells;
}

void KVQqUndoManager::restored (const Entry& values, const Entry& cells, double nowMs) noexcept
{
    // A history with no step yet starts from what was restored: a session the
    // host opens is where the user starts, not something to undo.
    const bool noStepYet = count == 1;

    if (! noStepYet && ! (values == at (position).values && cells == at (position).cells))
        openStep();

    at (position) = { values, cells };
    lastEventTime = nowMs;
    stepWanted = false;
    recallPending = false;
    oweStepOnNextGesture(); // the next gesture is not part of the restore's step
}

void KVQqUndoManager::gestureEvent (bool mayOpenStep, double nowMs, bool whateverTheWindow) noexcept
{
    // The step opens with the first change it holds.
    if (mayOpenStep && openGestures == 0 && (whateverTheWindow || nowMs - lastEventTime > mergeWindowMs))
        stepWanted = true;

    lastEventTime = nowMs;
}

void KVQqUndoManager::openStep() noexcept
{
    stepWanted = false;

    // A new step drops the redo branch; past the limit the oldest step goes
    // (its slot, never the current one, takes the copy).
    count = position + 1;

    if (count == maxEntries)
    {
        first = (first + 1) % maxEntries;
        --count;
        --position;
    }

    at (count) = at (position);
    ++count;
    ++position;
}

void KVQqUndoManager::stepBack() noexcept
{
    position = juce::jmax (0, position - 1);
    applying = true;
    stepWanted = false;
}

void KVQqUndoManager::stepForward() noexcept
{
    position = juce::jmin (count - 1, position + 1);
    applying = true;
    stepWanted = false;
}

void KVQqUndoManager::finishApply() noexcept
{
    applying = false;

    // The merge window still runs from the step's last gesture: without this,
    // an edit soon after would join the step gone back to, and the redo branch
    // would outlive it.
    oweStepOnNextGesture();
}

float KVQqUndoManager::getValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? at (position).values[(size_t) index] : 0.0f;
}

bool KVQqUndoManager::operator== (const KVQqUndoManager& o) const noexcept
{
    if (count != o.count || position != o.position || openGestures != o.openGestures || recallPending != o.recallPending || stepOnNextGesture != o.stepOnNextGesture || stepWanted != o.stepWanted || snapshotGestureOpen != o.snapshotGestureOpen || lastEventTime != o.lastEventTime)
        return false;

    // What the open gestures touched is read only as the last one ends, and
    // set afresh as the first begins: between gestures it tells nothing (a
    // value changed and changed back, or heard once as its last write, leaves
    // it either way).
    if (openGestures > 0 && (touchedInGestures != o.touchedInGestures || beforeGestures.lastEventTime != o.beforeGestures.lastEventTime || beforeGestures.stepOnNextGesture != o.beforeGestures.stepOnNextGesture))
        return false;

    const auto same = [] (const Entry& a, const Entry& b) {
        for (size_t v = 0; v < NUM_AUTOMATABLE_PARAMS; ++v)
            if (! (a[v] == b[v]) && ! (std::isnan (a[v]) && std::isnan (b[v])))
                return false;
        return true;
    };

    for (int i = 0; i < count; ++i)
        if (! same (at (i).values, o.at (i).values) || ! same (at (i).cells, o.at (i).cells))
            return false;

    return true;
}
