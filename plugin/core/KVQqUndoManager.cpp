#include "plugin/core/KVQqUndoManager.h"
#include "plugin/core/NonAutomatableParamIndex.h"

KVQqUndoManager::KVQqUndoManager (juce::VtParamsManager& s) : store (s)
{
    entries.push_back ({});
    lastEventTime = nowMs();
}

void KVQqUndoManager::setClock (const juce::VtClock& newClock)
{
    clock = &newClock;
    lastEventTime = nowMs();
}

void KVQqUndoManager::automatableParamChanged (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS))
        return;

    if (index == SNAPSHOT && ! applying && ! (entries[(size_t) position][SNAPSHOT] == value))
    {
        // Open the step while the set still names the row its values came from;
        // a second change before the recall joins it, as does an open edit.
        const int otherGestures = openGestures - (snapshotGestureOpen ? 1 : 0);

        if (! recallPending && otherGestures == 0)
            openStep();

        lastEventTime = nowMs();
        publish();
        recallPending = true;
    }

    entries[(size_t) position][(size_t) index] = value;
}

void KVQqUndoManager::automatableParamGesture (int index, bool starting)
{
    if (applying)
        return;

    if (index == SNAPSHOT)
    {
        // SNAPSHOT's own gesture never opens a step: its change of value does.
        snapshotGestureOpen = starting;
        gestureEvent (false);
    }
    else
    {
        // The recall's gestures belong to the SNAPSHOT change's step; the first
        // gesture after it starts a new one.
        const bool afterRecall = starting && stepAfterRecall && ! recallPending;
        gestureEvent (! recallPending, afterRecall);

        if (starting && ! recallPending)
            stepAfterRecall = false;
    }

    openGestures = juce::jmax (0, openGestures + (starting ? 1 : -1));
    publish();
}

void KVQqUndoManager::gestureEvent (bool mayOpenStep, bool whateverTheWindow)
{
    const auto now = nowMs();

    if (mayOpenStep && openGestures == 0 && (whateverTheWindow || now - lastEventTime > mergeWindowMs))
        openStep();

    lastEventTime = now;
}

void KVQqUndoManager::openStep()
{
    entries.erase (entries.begin() + position + 1, entries.end());
    entries.push_back (entries[(size_t) position]);
    ++position;

    if ((int) entries.size() > maxEntries)
    {
        entries.erase (entries.begin());
        --position;
    }
}

void KVQqUndoManager::stepBack()
{
    position = juce::jmax (0, position - 1);
    applying = true;
}

void KVQqUndoManager::stepForward()
{
    position = juce::jmin ((int) entries.size() - 1, position + 1);
    applying = true;
}

void KVQqUndoManager::finishApply()
{
    applying = false;
    publish();
}

float KVQqUndoManager::getValue (int index) const
{
    return juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? entries[(size_t) position][(size_t) index] : 0.0f;
}

void KVQqUndoManager::publish()
{
    store.setNonAutomatableValue (nullptr, CAN_UNDO, canUndo());
    store.setNonAutomatableValue (nullptr, CAN_REDO, canRedo());
}
