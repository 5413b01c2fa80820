/*
 * Checks that the shared clock is one object whose readings never fall over 1000 calls; equal
 * neighbouring readings pass.
 */
#include "library/processor/VtClock.h"

#include <gtest/gtest.h>

TEST (VtClock, MonotonicIsOneInstanceThatNeverGoesBack)
{
    const auto& clock = juce::VtClock::monotonic();
    EXPECT_EQ (&clock, &juce::VtClock::monotonic());

    auto last = clock.nowMs();
    for (int i = 0; i < 1000; ++i)
    {
        const auto next = clock.nowMs();
        ASSERT_GE (next, last) << "reading " << i;
        last = next;
    }
}
