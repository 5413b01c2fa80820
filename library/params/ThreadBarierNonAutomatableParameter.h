#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include <atomic>
#include <thread>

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

    /** A copy of the last value set (void before the first set). */
    var getPending() const;
    int getIndex() const noexcept      { return index; }

    /** Delivers now instead of waiting for the message loop (message thread). */
    void flush()                       { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override;

    struct SpinGuard
    {
        explicit SpinGuard (std::atomic<bool>& f) : flag (f)
        {
            while (flag.exchange (true, std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~SpinGuard()        { flag.store (false, std::memory_order_release); }
        std::atomic<bool>& flag;
    };

    VtParamsManager* store;
    const int index;
    mutable std::atomic<bool> busy { false };
    var pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadBarierNonAutomatableParameter)
};

} // namespace juce
