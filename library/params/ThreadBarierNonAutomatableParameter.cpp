#include "library/params/ThreadBarierNonAutomatableParameter.h"

namespace juce
{

ThreadBarierNonAutomatableParameter::ThreadBarierNonAutomatableParameter (VtParamsManager* s, int idx)
    : store (s), index (idx)
{
}

ThreadBarierNonAutomatableParameter::~ThreadBarierNonAutomatableParameter()
{
    cancelPendingUpdate();
}

void ThreadBarierNonAutomatableParameter::set (var newValue)
{
    // Cancel before storing and trigger after, so the last writer's value is the one delivered.
    cancelPendingUpdate();

    {
        // Swap under the flag; the old value is destroyed outside it.
        const VtSpinFlag::Scoped guard (busy);
        std::swap (pending, newValue);
        ++numSet;
    }

    triggerAsyncUpdate();
}

bool ThreadBarierNonAutomatableParameter::getUndelivered (var& value) const
{
    const VtSpinFlag::Scoped guard (busy);

    if (numSet == numDelivered)
        return false;

    value = pending;
    return true;
}

void ThreadBarierNonAutomatableParameter::dropUndelivered()
{
    const VtSpinFlag::Scoped guard (busy);
    numDelivered = numSet;
}

void ThreadBarierNonAutomatableParameter::handleAsyncUpdate()
{
    bool changed = false;

    {
        // Written under the flag that a restore's dropUndelivered() takes too:
        // a value set before the restore either lands before it (and is
        // overwritten) or finds itself superseded, never after it.
        const VtSpinFlag::Scoped guard (busy);

        if (numSet == numDelivered)
            return;

        numDelivered = numSet;
        changed = store != nullptr && store->setNonAutomatableValueQuietly (index, pending);
    }

    // Only the listeners are told here, of what the store holds now.
    if (changed)
        store->announceNonAutomatableValue (index);
}

} // namespace juce
