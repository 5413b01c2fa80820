#include "plugin/core/KVQqUndoManager.h"
#include <JuceHeader.h>

void KVQqUndoManager::start (const Entry& values, double nowMs) noexcept
{
    *this = {};
    ring[0] = values;
    lastEventTime = nowMs;
}

void KVQqUndoManager::valueChanged (int index, float value, double nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS))
        return;

    if (index == SNAPSHOT && ! applying && ! (at (position)[SNAPSHOT] == value))
    {
        // Open the step while the set still names the row its values came from;
        // the recall joins it, as does an open edit.
        const int otherGestures = openGestures - (snapshotGestureOpen ? 1 : 0);

        if (! recallPending && otherGestures == 0)
            openStep();

        lastEventTime = nowMs;
        recallPending = true;
    }

    at (position)[(size_t) index] = value;
}

void KVQqUndoManager::gesture (int index, bool starting, double nowMs) noexcept
{
    if (applying)
        return;

    if (index == SNAPSHOT)
    {
        // SNAPSHOT's own gesture never opens a step: its change of value does.
        snapshotGestureOpen = starting;
        gestureEvent (false, nowMs);
    }
    else
    {
        // The first gesture after a recall starts a new step, however soon.
        const bool afterRecall = starting && stepAfterRecall && ! recallPending;
        gestureEvent (! recallPending, nowMs, afterRecall);

        if (starting && ! recallPending)
            stepAfterRecall = false;
    }

    openGestures = juce::jmax (0, openGestures + (starting ? 1 : -1));
}

void KVQqUndoManager::restored (const Entry& values, double nowMs) noexcept
{
    if (! (values == at (position)))
        openStep();

    at (position) = values;
    lastEventTime = nowMs;
    recallPending = false;
    stepAfterRecall = true; // the next gesture is not part of the restore's step
}

void KVQqUndoManager::gestureEvent (bool mayOpenStep, double nowMs, bool whateverTheWindow) noexcept
{
    if (mayOpenStep && openGestures == 0 && (whateverTheWindow || nowMs - lastEventTime > mergeWindowMs))
        openStep();

    lastEventTime = nowMs;
}

void KVQqUndoManager::openStep() noexcept
{
    // A new step drops the redo branch; past the limit the oldest step goes.
    const auto current = at (position);
    count = position + 1;

    if (count == maxEntries)
    {
        first = (first + 1) % maxEntries;
        --count;
        --position;
    }

    at (count) = current;
    ++count;
    ++position;
}

void KVQqUndoManager::stepBack() noexcept
{
    position = juce::jmax (0, position - 1);
    applying = true;
}

void KVQqUndoManager::stepForward() noexcept
{
    position = juce::jmin (count - 1, position + 1);
    applying = true;
}

float KVQqUndoManager::getValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? at (position)[(size_t) index] : 0.0f;
}

bool KVQqUndoManager::operator== (const KVQqUndoManager& o) const noexcept
{
    if (count != o.count || position != o.position || openGestures != o.openGestures || recallPending != o.recallPending || stepAfterRecall != o.stepAfterRecall || snapshotGestureOpen != o.snapshotGestureOpen || lastEventTime != o.lastEventTime)
        return false;

    for (int i = 0; i < count; ++i)
        for (size_t v = 0; v < NUM_AUTOMATABLE_PARAMS; ++v)
            if (! (at (i)[v] == o.at (i)[v]) && ! (std::isnan (at (i)[v]) && std::isnan (o.at (i)[v])))
                return false;

    return true;
}
