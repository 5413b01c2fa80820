/*
 * Checks that UnitClock::now() follows a fake clock while one exists and the monotonic counter
 * once it is destroyed.
 */
#include "plugin/hardware/UnitClock.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

TEST (UnitClock, ReadsTheInstalledClockAndFallsBackToTheMonotonicOne)
{
    {
        FakeUnitClock fake;
        EXPECT_EQ (UnitClock::now(), 1000000);
        fake.advance (250);
        EXPECT_EQ (UnitClock::now(), 1000250) << "the link reads the installed clock, not its own";
    }

    // Gone: back to the monotonic counter (far from the fake's reading).
    const auto before = (juce::int64) juce::VtClock::monotonic().nowMs();
    // Bracketed by two monotonic readings, because the exact value cannot be known.
    const auto after = UnitClock::now();
    EXPECT_GE (after, before);
    EXPECT_LE (after, (juce::int64) juce::VtClock::monotonic().nowMs());
}
