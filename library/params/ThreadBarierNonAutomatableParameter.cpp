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

var ThreadBarierNonAutomatableParameter::getPending() const
{
    const VtSpinFlag::Scoped guard (busy);
    return pending;
}

bool ThreadBarierNonAutomatableParameter::getUndelivered (var& value) const
{
    const VtSpinFlag::Scoped guard (busy);

    if (numSet == numDelivered)
        return false;

    value = pending;
    return true;
}

void ThreadBarierNonAutomatableParameter::handleAsyncUpdate()
{
    var value;
    uint32 count;

    {
        const VtSpinFlag::Scoped guard (busy);
        value = pending;
        count = numSet;
    }

    if (store != nullptr && value != store->getNonAutomatableValue (index))
        store->setNonAutomatableValue (nullptr, index, value);

    // Only now: until the store holds it, a state written elsewhere takes it from here.
    const VtSpinFlag::Scoped guard (busy);
    numDelivered = count;
}

} // namespace juce
