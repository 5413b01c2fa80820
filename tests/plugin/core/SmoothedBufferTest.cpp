#include <gtest/gtest.h>
#include <JuceHeader.h>
#include <cmath>
#include "plugin/core/SmoothedBuffer.h"

TEST (SmoothedBuffer, LinearRampTakesLengthEqualStepsAndEndsOnTarget)
{
    SmoothedBuffer r;
    r.setTarget (0.0); // construction: current 1, target 0
    r.prepare (8);
    r.setTarget (2.0);

    double previous = r.getCurrent();
    for (int i = 1; i <= 8; ++i)
    {
        const double v = r.next();
        EXPECT_NEAR (v - previous, 0.25, 1e-12) << i;
        previous = v;
    }

    EXPECT_EQ (r.getCurrent(), 2.0);
    EXPECT_TRUE (r.isSettled());
    EXPECT_EQ (r.next(), 2.0);
}

TEST (SmoothedBuffer, TargetsCloseToCurrentOrRepeatedDoNotRestart)
{
    SmoothedBuffer r;
    r.prepare (100);      // current = target = 0
    r.setTarget (5.0e-7); // closer than 1e-6: taken at once
    EXPECT_TRUE (r.isSettled());
    EXPECT_EQ (r.getCurrent(), 5.0e-7);

    r.setTarget (1.0);
    for (int i = 0; i < 40; ++i)
        r.next();
    r.setTarget (1.0); // same target: the running ramp goes on
    EXPECT_EQ (r.getCountdown(), 60);

    // Down to the floor a ratio needs, then exactly 0: a faded-out weight is silent.
    r.setTargetMultiplicative (0.0);
    for (int i = 0; i < 99; ++i)
        r.nextMultiplicative();
    EXPECT_GT (r.getCurrent(), SmoothedBuffer::minimumMultiplicative);
    EXPECT_LT (r.getCurrent(), 2.0 * SmoothedBuffer::minimumMultiplicative);
    r.nextMultiplicative();
    EXPECT_EQ (r.getCurrent(), 0.0);
    EXPECT_TRUE (r.isSettled());

    // And up again from the floor.
    r.setTargetMultiplicative (1.0);
    EXPECT_NEAR (r.nextMultiplicative(), std::pow (1.0e6, 1.0 / 100.0) * 1.0e-6, 1e-15);
}

TEST (SmoothedBuffer, MultiplicativeGlidePassesGeometricMeanHalfway)
{
    SmoothedBuffer r;
    r.setTargetMultiplicative (20.0);
    r.prepare (960);
    r.setTargetMultiplicative (200.0);

    for (int i = 0; i < 480; ++i)
        r.nextMultiplicative();

    EXPECT_NEAR (r.getCurrent(), std::sqrt (20.0 * 200.0), 1e-6); // 63.25 Hz
    for (int i = 0; i < 480; ++i)
        r.nextMultiplicative();
    EXPECT_EQ (r.getCurrent(), 200.0);
}
