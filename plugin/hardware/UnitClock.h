#pragma once

#include <JuceHeader.h>
#include <atomic>

/** The millisecond clock of the unit link: gesture close, echo resend,
    keep-alive and the serial query's time limit all read it.

    Monotonic in production. Tests replace it process-wide (the link's objects
    are made deep inside processors and the unit manager) and move it by hand. */
class UnitClock
{
public:
    using Source = juce::int64 (*)();

    static juce::int64 now() noexcept                { return source.load()(); }

    /** nullptr restores the monotonic clock. */
    static void setSource (Source newSource) noexcept
    {
        source.store (newSource != nullptr ? newSource : &monotonic);
    }

    static juce::int64 monotonic() noexcept
    {
        return (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }

private:
    static inline std::atomic<Source> source { &UnitClock::monotonic };
};
