#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include "library/params/VtSpinFlag.h"

namespace juce
{

/** Carries one non-automatable value from any thread to the store.

    set() may be called from any thread; the message thread later writes the
    latest value to the store, with no source, and only when it differs from
    what the store holds. A burst of calls gives one delivery.
*/
class ThreadBarierNonAutomatableParameter : private AsyncUpdater
{
public:
    ThreadBarierNonAutomatableParameter (VtParamsManager* store, int index);
    ~ThreadBarierNonAutomatableParameter() override;

    void set (var newValue);

    /** True, with a copy of the value, while a value set has not yet been
        delivered to the store: a state written meanwhile holds it. Any thread. */
    bool getUndelivered (var& value) const;
    int getIndex() const noexcept { return index; }

    /** Forgets a value not yet delivered: something newer has written the
        store directly (a state restore). A later set() is delivered as usual. */
    void dropUndelivered();

    /** Delivers now instead of waiting for the message loop (message thread). */
    void flush() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override;

    VtParamsManager* store;
    const int index;
    VtSpinFlag busy;
    var pending;
    uint32 numSet = 0, numDelivered = 0; // guarded by busy

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadBarierNonAutomatableParameter)
};

} // namespace juce
