/*
 * Checks how wheel events are joined into bursts with one start and one end. Arming opens a burst
 * or extends a running one, and timer ticks count down to its end.
 */
#include "library/widgets/VtMouseWheelWaitableEvent.h"
#include <gtest/gtest.h>

namespace
{
struct WheelBurst : ::testing::Test
{
    juce::VtMouseWheelWaitableEvent wheel;
    int starts = 0, ends = 0;

    void SetUp() override
    {
        wheel.onBurstStart = [this] { ++starts; };
        wheel.onBurstEnd = [this] { ++ends; };
    }

    void ticks (int n)
    {
        // Calls the timer's callback directly, so the tests need no message loop and no waiting.
        for (int i = 0; i < n; ++i)
            wheel.timerCallback();
    }
};
}

TEST_F (WheelBurst, EndsOnceAfterTheArmedQuietTicks)
{
    wheel.arm (3);
    ticks (2);
    EXPECT_EQ (ends, 0) << "two of three ticks";
    EXPECT_TRUE (wheel.isWaiting());

    ticks (1);
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (wheel.isWaiting());
    EXPECT_FALSE (wheel.isTimerRunning());

    ticks (1);
    EXPECT_EQ (ends, 1) << "an idle tick ends nothing";
    EXPECT_EQ (starts, 1);
}

TEST_F (WheelBurst, EventsInsideABurstPutOffItsEnd)
{
    wheel.arm (3);
    ticks (2);
    // Sets the count back to 3. Without that, the next tick would be the third and end the burst.
    wheel.arm (3);
    ticks (2);
    EXPECT_EQ (ends, 0);
    ticks (1);
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (starts, 1) << "one burst";
}

TEST_F (WheelBurst, EndOfABurstMayArmTheNext)
{
    // The burst must already be closed when this callback runs, or arming here would not count as
    // a second start.
    wheel.onBurstEnd = [this] { if (++ends == 1) wheel.arm (1); };
    wheel.arm (1);
    ticks (1);
    EXPECT_TRUE (wheel.isWaiting());
    ticks (1);
    EXPECT_EQ (ends, 2);
    EXPECT_EQ (starts, 2);
}
