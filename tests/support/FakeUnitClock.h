#pragma once

#include "plugin/hardware/UnitClock.h"
#include <atomic>

// Replaces the unit link's clock for its lifetime with one moved by hand.
struct FakeUnitClock
{
    FakeUnitClock()                 { now().store (1000000); UnitClock::setSource (&read); }
    ~FakeUnitClock()                { UnitClock::setSource (nullptr); }

    void advance (juce::int64 ms)   { now().fetch_add (ms); }
    juce::int64 get() const         { return now().load(); }

    static std::atomic<juce::int64>& now()
    {
        static std::atomic<juce::int64> value { 0 };
        return value;
    }

    static juce::int64 read()       { return now().load(); }
};
