#include "library/widgets/VtMouseWheelWaitableEvent.h"
#include <gtest/gtest.h>

TEST (VtMouseWheelWaitableEvent, BurstEndsOnceAfterTheArmedQuietTicks)
{
    juce::VtMouseWheelWaitableEvent wheel;
    int starts = 0, ends = 0;
    wheel.onBurstStart = [&] { ++starts; };
    wheel.onBurstEnd = [&] { ++ends; };

    wheel.arm (3);
    wheel.timerCallback();
    wheel.timerCallback();
    EXPECT_EQ (ends, 0) << "two of three ticks";
    EXPECT_TRUE (wheel.isWaiting());

    wheel.timerCallback();
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (wheel.isWaiting());
    EXPECT_FALSE (wheel.isTimerRunning());

    wheel.timerCallback();
    EXPECT_EQ (ends, 1) << "an idle tick ends nothing";
    EXPECT_EQ (starts, 1);
}

TEST (VtMouseWheelWaitableEvent, EventsInsideABurstPutOffItsEnd)
{
    juce::VtMouseWheelWaitableEvent wheel;
    int starts = 0, ends = 0;
    wheel.onBurstStart = [&] { ++starts; };
    wheel.onBurstEnd = [&] { ++ends; };

    wheel.arm (3);
    wheel.timerCallback();
    wheel.timerCallback();
    wheel.arm (3);
    wheel.timerCallback();
    wheel.timerCallback();
    EXPECT_EQ (ends, 0);
    wheel.timerCallback();
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (starts, 1) << "one burst";

    // A burst end may arm the next burst.
    wheel.onBurstEnd = [&] { ++ends; if (ends == 2) wheel.arm (1); };
    wheel.arm (1);
    wheel.timerCallback();
    EXPECT_TRUE (wheel.isWaiting());
    wheel.timerCallback();
    EXPECT_EQ (ends, 3);
    EXPECT_EQ (starts, 3);
}
