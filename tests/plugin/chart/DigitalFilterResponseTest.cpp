/*
 * Checks the response drawn for the digital filters against the shared log grid and against fixed
 * decibel figures. The grid test reads a DigitalFilterResponse directly, while the level tests go
 * through the digitalDbAt probe, whose flag for a doubled section doubles the decibels. The last
 * test runs the whole sequence from grid to decibels with no points.
 */
#include "plugin/chart/DigitalFilterResponse.h"
#include "plugin/chart/ResponseCurve.h"
#include "support/ChartNetworkProbe.h"

#include <gtest/gtest.h>

#include <vector>

using chart_probe::digitalDbAt;
using chart_probe::Section;

TEST (DigitalFilterResponse, DisplayGridIsTheLogGridInHertz)
{
    const int count = 1332;
    std::vector<float> values (count), hz (count), omegas (count);

    DigitalFilterResponse display;
    display.initDisplayGrid (10, 30000, count, values.data(), hz.data());
    ResponseCurve curve;
    // Both calls get the same values buffer, which is harmless here because the comparison uses
    // just hz and omegas.
    curve.initLogGrid (10, 30000, count, values.data(), omegas.data());

    EXPECT_EQ (display.pointCount, count);
    EXPECT_EQ (display.lowFrequency, 10);
    EXPECT_EQ (display.highFrequency, 30000);
    EXPECT_EQ (display.sampleRate, 88200.0);

    // The omegas are angular, so hz * 2 pi must equal them. A ratio keeps the tolerance relative
    // from 10 Hz up to 30000 Hz.
    for (int i = 0; i < count; ++i)
        ASSERT_NEAR (hz[(size_t) i] * chart_probe::twoPi / omegas[(size_t) i], 1.0, 1e-5) << i;
}

TEST (DigitalFilterResponse, SectionsAreThreeDecibelsDownAtTheirCutoff)
{
    for (float cutoff : { 20.0f, 100.0f, 500.0f, 1000.0f, 5000.0f, 20000.0f })
    {
        // At the cutoff the gain is 1 / sqrt(2), or 20 * log10(0.7071) = -3.01 dB, and a doubled
        // section gives twice that.
        EXPECT_NEAR (digitalDbAt (Section::highPass, cutoff, false, cutoff), -3.01f, 0.005f) << "HP " << cutoff;
        EXPECT_NEAR (digitalDbAt (Section::highPass, cutoff, true, cutoff), -6.02f, 0.005f) << "HP " << cutoff;
        EXPECT_NEAR (digitalDbAt (Section::lowPass, cutoff, false, cutoff), -3.01f, 0.005f) << "LP " << cutoff;
        EXPECT_NEAR (digitalDbAt (Section::lowPass, cutoff, true, cutoff), -6.02f, 0.005f) << "LP " << cutoff;
    }
}

TEST (DigitalFilterResponse, SlopesAwayFromTheCutoffFollowTheDisplayRate)
{
    const struct
    {
        Section section;
        float cutoff;
        bool twice;
        float hz, db;
    } cases[] {
        { Section::highPass, 100.0f, false, 50.0f, -12.31f },
        { Section::highPass, 100.0f, false, 25.0f, -24.10f },
        { Section::highPass, 100.0f, true, 50.0f, -24.61f },
        { Section::highPass, 100.0f, true, 25.0f, -48.20f },
        { Section::highPass, 100.0f, false, 200.0f, -0.26f },
        { Section::lowPass, 1000.0f, false, 2000.0f, -12.33f },
        { Section::lowPass, 10000.0f, false, 20000.0f, -14.78f },
        { Section::lowPass, 10000.0f, false, 35000.0f, -36.12f },
        { Section::lowPass, 20000.0f, false, 35000.0f, -21.52f },
    };

    // Near the top the curve is steeper than an analogue one. For the 10 kHz low pass at 20 kHz,
    // tan(pi * 20000 / 88200) / tan(pi * 10000 / 88200) is about 2.321, and 10 * log10(1 +
    // 2.321^4) gives about 14.78 dB of loss instead of 12.30.
    for (const auto& c : cases)
        EXPECT_NEAR (digitalDbAt (c.section, c.cutoff, c.twice, c.hz), c.db, 0.006f)
            << (c.section == Section::highPass ? "HP " : "LP ") << c.cutoff << (c.twice ? " x2" : "") << " at " << c.hz;
}

TEST (DigitalFilterResponse, EmptyGridTouchesNoValue)
{
    // The 5s and 7s are markers: a write through either pointer would change them.
    float values[] { 5.0f, 5.0f }, hz[] { 7.0f, 7.0f };

    // A negative count has to end as a pointCount of 0, not -3, so that the later steps have no
    // points to walk.
    for (int count : { 0, -3 })
    {
        DigitalFilterResponse display;
        display.initDisplayGrid (10, 30000, count, values, hz);
        EXPECT_EQ (display.pointCount, 0);
        display.fillOnes();
        display.applyHighPass (100.0f, 0.707f, true);
        display.applyLowPass (1000.0f, 0.707f, false);
        display.toDecibels();
    }

    EXPECT_EQ (values[0], 5.0f);
    EXPECT_EQ (values[1], 5.0f);
    EXPECT_EQ (hz[0], 7.0f);
}
