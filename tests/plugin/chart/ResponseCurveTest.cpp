/*
 * Checks the curve object that works on two arrays owned by the caller, one for values and one for
 * angular frequencies. An init call stores the pointers and fills in the frequencies; the other
 * operations then change the values in place, one after another. The order therefore matters: a
 * network multiplies into whatever values are there, and decibels are taken from the result. Grids
 * without points must leave both arrays alone.
 */
#include "plugin/chart/PassiveStateBlock.h"
#include "plugin/chart/ResponseCurve.h"
#include "support/ChartNetworkProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (ResponseCurve, LogGridRunsFromTheLowFrequencyToOneStepShortOfTheHighOne)
{
    const int count = 2664;
    std::vector<float> values (count), omegas (count);
    ResponseCurve curve;
    curve.initLogGrid (10, 30000, count, values.data(), omegas.data());

    EXPECT_EQ (curve.lowFrequency, 10);
    EXPECT_EQ (curve.highFrequency, 30000);
    EXPECT_EQ (curve.pointCount, count);
    EXPECT_EQ (curve.values, values.data());

    const double twoPi = chart_probe::twoPi;
    // Point i lies at 10 * 3000^(i / count), since 30000 / 10 is 3000. The step is about 1.003, so
    // the last of the 2664 points lies near 29910 Hz and 30000 itself is not reached.
    const double ratio = std::pow (3000.0, 1.0 / count);
    EXPECT_NEAR (omegas.front(), twoPi * 10.0, 1e-4);
    EXPECT_NEAR (omegas[1] / omegas[0], ratio, 1e-5);
    EXPECT_NEAR (omegas.back(), twoPi * 30000.0 / ratio, 1.0);

    for (int i = 1; i < count; ++i)
        ASSERT_GT (omegas[(size_t) i], omegas[(size_t) i - 1]) << i;
}

TEST (ResponseCurve, LinearGridHoldsTheBinFrequenciesOfAnFft)
{
    std::vector<float> values (8), omegas (8);
    ResponseCurve curve;
    // The fractional rate shows two different treatments: highFrequency drops the fraction, while
    // the bins keep it, so bin 1 lies at 48000.7 / 8 = 6000.09 Hz.
    curve.initLinearGrid (48000.7f, 8, values.data(), omegas.data());

    EXPECT_EQ (curve.lowFrequency, 0);
    EXPECT_EQ (curve.highFrequency, 48000);
    EXPECT_EQ (curve.pointCount, 8);

    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (omegas[(size_t) k], chart_probe::twoPi * k * 48000.7 / 8.0, 0.05) << "bin " << k;
}

TEST (ResponseCurve, GridsWithoutPointsStayEmptyAndTouchNothing)
{
    // Any write to the arrays would replace this value, and the arrays do have room for four
    // points, so a stray write is seen by the checks at the end.
    const float sentinel = 123.0f;

    for (int count : { 0, -1, -2664 })
    {
        std::vector<float> values (4, sentinel), omegas (4, sentinel);
        PassiveStateBlock state;
        state.setLoBoost (10.0f);

        ResponseCurve curve;
        curve.initLogGrid (10, 30000, count, values.data(), omegas.data());
        EXPECT_EQ (curve.pointCount, 0) << count;
        curve.fillOnes();
        curve.addConstant (3.0f);
        curve.applyPassiveNetwork (state.getNetwork());
        curve.toDecibels();

        curve.initLinearGrid (44100.0f, count, values.data(), omegas.data());
        EXPECT_EQ (curve.pointCount, 0) << count;
        curve.applyPassiveNetwork (state.getNetwork());

        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (values[i], sentinel) << count;
            EXPECT_EQ (omegas[i], sentinel) << count;
        }
    }
}

TEST (ResponseCurve, DecibelsHaveAFloorForEveryValueWithoutAFiniteLevel)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // 1e-30 is tiny but still has a finite level, 20 * -30 = -600 dB, so it must not fall to the
    // floor of -10000. Zero, negative, infinite and undefined inputs do.
    const struct
    {
        float in, out;
    } cases[] {
        { 1.0f, 0.0f },
        { 10.0f, 20.0f },
        { 0.5f, -6.0206f },
        { 1e-30f, -600.0f },
        { 0.0f, -10000.0f },
        { -0.0f, -10000.0f },
        { -1.0f, -10000.0f },
        { nan, -10000.0f },
        { inf, -10000.0f },
        { -inf, -10000.0f },
    };

    std::vector<float> values;
    for (const auto& c : cases)
        values.push_back (c.in);

    std::vector<float> omegas (values.size());
    ResponseCurve curve;
    // The inputs are already in the array here, so this also relies on the grid setup leaving the
    // values untouched.
    curve.initLogGrid (10, 100, (int) values.size(), values.data(), omegas.data());
    curve.toDecibels();

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (values[i], cases[i].out, 1e-3f) << "input " << cases[i].in;
}

TEST (ResponseCurve, PassiveNetworkMultipliesIntoTheValuesThatAreThere)
{
    PassiveStateBlock state;
    state.setHiCut (6.0f);
    const float gain = chart_probe::passiveGainAt (state.getNetwork(), 8000.0f);

    float values[] { 1.0f, 1.0f };
    // Both points have the same frequency, so one reference gain serves for both.
    float omegas[] { (float) (chart_probe::twoPi * 8000.0), (float) (chart_probe::twoPi * 8000.0) };
    ResponseCurve curve { 10, 100, 2, values, omegas };
    curve.fillOnes();
    curve.addConstant (1.0f);
    curve.applyPassiveNetwork (state.getNetwork());
    // The values are 1 + 1 = 2 before the first pass. The second pass multiplies by the gain
    // again, hence its square below.
    EXPECT_FLOAT_EQ (values[0], 2.0f * gain);

    curve.applyPassiveNetwork (state.getNetwork());
    EXPECT_FLOAT_EQ (values[1], 2.0f * gain * gain);
}
