#pragma once

#include "library/processor/VtClock.h"
#include "plugin/hardware/UnitClock.h"
#include <atomic>

// A clock moved by hand, for anything that takes a juce::VtClock; any thread
// may read it.
struct FakeClock : juce::VtClock
{
    explicit FakeClock (double startMs = 1000000.0) : ms (startMs) {}

    double nowMs() const noexcept override { return ms.load(); }
    void set (double newMs) { ms.store (newMs); }
    void advance (double deltaMs) { ms.store (ms.load() + deltaMs); }
    juce::int64 get() const { return (juce::int64) ms.load(); }

private:
    std::atomic<double> ms;
};

// A FakeClock that is the unit link's clock for its lifetime.
struct FakeUnitClock : FakeClock
{
    FakeUnitClock() { UnitClock::setSource (this); }
    ~FakeUnitClock() { UnitClock::setSource (nullptr); }
};
