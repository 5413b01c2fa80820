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
    }

    triggerAsyncUpdate();
}

var ThreadBarierNonAutomatableParameter::getPending() const
{
    const VtSpinFlag::Scoped guard (busy);
    return pending;
}

void ThreadBarierNonAutomatableParameter::handleAsyncUpdate()
{
    const auto value = getPending();

    if (store == nullptr || value == store->getNonAutomatableValue (index))
        return;

    store->setNonAutomatableValue (nullptr, index, value);
}

} // namespace juce
