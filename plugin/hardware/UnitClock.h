#pragma once

#include "library/processor/VtClock.h"
#include <atomic>

/** The clock of the unit link: gesture close, echo resend, keep-alive and the
    serial query's time limit all read it.

    The link's objects are made deep inside processors and the unit manager, so
    the clock they read is installed process-wide rather than handed to each;
    it is the monotonic clock unless a test installs one it moves by hand. */
class UnitClock
{
public:
    static juce::int64 now() noexcept
    {
        const auto* clock = source.load();
        return (juce::int64) (clock != nullptr ? *clock : juce::VtClock::monotonic()).nowMs();
    }

    /** nullptr restores the monotonic clock. */
    static void setSource (const juce::VtClock* newSource) noexcept { source.store (newSource); }

private:
    static inline std::atomic<const juce::VtClock*> source { nullptr };
};
