/*
 * Checks how spectrum frames become points, columns and paths on a chart. Most tests lay a builder
 * out, move a fake clock on and call drawFrame() with a flat frame, so the expected pixel rows can
 * be worked out by hand. Others attach the builder to a manually driven engine, which delivers
 * frames computed from a pushed signal. Elapsed time controls how far points fall, so the clock
 * has to move before a frame is drawn. Rows count downwards, which makes a smaller y a higher
 * level.
 */
#include "library/analysis/VtFftChartBuilder.h"
#include "support/FakeClock.h"
#include "support/AllocationCounter.h"
#include "support/FftTestDoubles.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

#include <random>

using juce::VtFftChartBuilder;
using kvqtest::FftManualEngine;

namespace
{
using Frame = std::vector<juce::AudioBuffer<float>>;

/** A frame as the engine hands it over: per group one channel of N/2 pixel rows. */
Frame flatFrame (int groups, int fftSize, float row)
{
    Frame frame ((size_t) groups);

    for (auto& b : frame)
    {
        b.setSize (1, fftSize / 2);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), row, fftSize / 2);
    }

    return frame;
}

/** The product's chart: 1000 x 200 pixels, -90..0 dB, 10 Hz..35 kHz. */
struct SizedBuilder
{
    explicit SizedBuilder (juce::VtFftProcessor* engine = nullptr, int sampleRate = 44100, int fftSize = 2048, int groups = 2)
        : builder (engine)
    {
        builder.setClock (clockMs);
        builder.setFrequencyRange (10.0f, 35000.0f);
        builder.setSize (1000, 200);

        // With an engine attached, preparation is left to the engine; without one the builder has
        // to be given the rate, size and groups here.
        if (engine == nullptr)
            builder.prepare (sampleRate, fftSize, groups);

        for (int g = 0; g < groups; ++g)
            builder.setGroupVisible (g, true);
    }

    void draw (Frame& frame, double stepMs = 16.0)
    {
        // The clock moves first, so the frame sees stepMs as the time since the previous one.
        clockMs.advance (stepMs);
        builder.drawFrame (frame);
    }

    // Declared before the builder that reads it, so it exists for the builder's whole life.
    FakeClock clockMs { 1000.0 };
    VtFftChartBuilder builder;
};

/** Lays the builder out (which attaches it) and prepares the engine with the
    product's two stereo groups. */
void attachAndPrepare (FftManualEngine& engine, VtFftChartBuilder& b, std::vector<juce::AudioBuffer<float>>& buffers)
{
    b.setSize (1000, 200);
    engine.prepare (48000.0, kvqtest::fftLayout ({ 2, 2 }), buffers);
}

/** The y of the path's first line end at x (tilted paths are compared there). */
float pathYAt (const juce::Path& path, float x)
{
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo && std::abs (it.x1 - x) < 1.0e-3f)
            return it.y1;

    // NaN fails every EXPECT_NEAR, so a path without a line end at x cannot pass unnoticed.
    return std::numeric_limits<float>::quiet_NaN();
}
}

//==============================================================================
TEST (VtFftChartBuilder, LayoutOfTheProductChart)
{
    SizedBuilder s;
    auto& b = s.builder;

    EXPECT_EQ (b.getSpacing(), 1);
    // At a spacing of 1 the points run from -1 to 1001, one pixel beyond each edge of the chart.
    EXPECT_EQ (b.getNumPoints(), 1003);
    ASSERT_EQ (b.getPointXs().size(), 1003u);
    EXPECT_EQ (b.getPointXs().front(), -1);
    EXPECT_EQ (b.getPointXs().back(), 1001);
    // 90 dB over 200 px is 2.222 px per dB: 200 + 2.222 for 1 dB below the range + 20 = 222.222. A
    // tilt of 3 adds 60 dB, so 200 + 61 * 2.222 + 20 = 355.556.
    EXPECT_NEAR (b.getBottom(), 222.222f, 1.0e-3f);
    EXPECT_NEAR (b.getReleasePixelsPerSecond(), 106.667f, 1.0e-3f);
    EXPECT_NEAR (b.getBinWidth(), 21.5332f, 1.0e-4f) << "44.1 kHz / 2048 in float, not integer division";

    b.setTilt (3.0f);
    EXPECT_NEAR (b.getBottom(), 355.556f, 1.0e-3f) << "1 dB plus 20 dB per dB/oct below the range, 20 px further";

    // Every point starts on the floor line.
    for (const auto& p : b.getPoints (1))
        ASSERT_FLOAT_EQ (p.y, 222.222222f);
}

TEST (VtFftChartBuilder, ColumnTableLeadInsFollowTheFirstBinsPosition)
{
    struct Case
    {
        int fftSize;
        int leading;
        std::vector<int> firstXs;
        int firstBinCounts;
    };

    // Bin 0 is placed as if it lay at half a bin width, because the logarithm of zero has no
    // position. At N = 2048 that is 10.77 Hz and x = 9, so lead-in columns are put to its left. At
    // N = 8192 it is 2.69 Hz and x = -161, already far outside the chart.
    const Case cases[] = {
        // clang-format off
        { 2048, 2, { -21, -11, 9 }, 0 },   // bins 21.5 Hz wide: bin 0 right of the first point
        { 8192, 0, { -161 }, 1 },          // bin 1 already left of the chart: no lead-in
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "N " << c.fftSize);
        SizedBuilder s (nullptr, 44100, c.fftSize, 1);
        auto frame = flatFrame (1, c.fftSize, 100.0f);
        s.draw (frame);

        auto& b = s.builder;
        EXPECT_EQ (b.getLeadingColumns(), c.leading);

        for (size_t i = 0; i < c.firstXs.size(); ++i)
            EXPECT_EQ (b.getColumns (0)[i].x, c.firstXs[i]) << "column " << i;

        // Lead-in columns carry no bins, hence the count of 0 at N = 2048; without them the first
        // column is already that of bin 0.
        EXPECT_EQ (b.getColumnBinCounts()[0], c.firstBinCounts);
        EXPECT_EQ (b.getColumnBinCounts()[(size_t) c.leading], 1) << "bin 0 alone in its column";

        // Every bin below N/2 falls in exactly one column.
        int bins = 0;

        for (int j = 0; j < b.getNumColumns(); ++j)
            bins += b.getColumnBinCounts()[(size_t) j];

        // Together with the count of 1 for bin 0, the sum shows that lead-in columns take no share
        // and no bin below N/2 is dropped.
        EXPECT_EQ (bins, c.fftSize / 2);
        EXPECT_EQ (b.binToX (64), juce::roundToInt (std::log (64.0 * 44100.0 / c.fftSize / 10.0) * b.getXScale()));
    }
}

TEST (VtFftChartBuilder, ZeroOrHostileSizeChangesNothingAndStaysDetached)
{
    FftManualEngine engine;
    VtFftChartBuilder b (&engine);

    for (auto size : { std::pair<int, int> { 0, 200 }, { 1000, 0 }, { -5, 200 }, { 1000, -1 } })
    {
        // None of these sizes may attach the builder, so the engine cannot deliver frames to a
        // chart without points.
        b.setSize (size.first, size.second);
        EXPECT_EQ (b.getNumPoints(), 0) << size.first << " x " << size.second;
        EXPECT_EQ (engine.getChartBuilder(), nullptr) << size.first << " x " << size.second;
    }

    b.setSize (1000, 200);
    EXPECT_EQ (engine.getChartBuilder(), &b) << "the first real layout attaches";
    const auto points = b.getNumPoints();

    // Once a layout exists, an empty size is ignored and does not detach or clear anything that
    // the points depend on.
    b.setSize (0, 0);
    EXPECT_EQ (b.getNumPoints(), points) << "the previous geometry stays";
}

TEST (VtFftChartBuilder, HostileSettingsAreIgnored)
{
    SizedBuilder s;
    auto& b = s.builder;
    const auto bottom = b.getBottom();
    const auto xScale = b.getXScale();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    b.setLevelRange (-10.0f, -10.0f);
    b.setLevelRange (0.0f, -90.0f);
    b.setLevelRange (nan, 0.0f);
    b.setLevelRange (-90.0f, inf);
    b.setTilt (nan);
    EXPECT_EQ (b.getBottom(), bottom) << "max <= min and non-finite values leave the level range";
    // An infinite limit that slipped through would make this span infinite and spoil every
    // conversion from level to pixel.
    EXPECT_TRUE (std::isfinite (b.getGeometry().maxLevel - b.getGeometry().minLevel));

    b.setFrequencyRange (0.0f, 30000.0f);
    b.setFrequencyRange (-10.0f, 30000.0f);
    b.setFrequencyRange (100.0f, 100.0f);
    b.setFrequencyRange (10.0f, inf);
    EXPECT_EQ (b.getXScale(), xScale) << "min <= 0, max <= min and non-finite leave the frequency range";

    // A valid mode is stored first, so the checks can tell a rejected value from one that was
    // replaced by some other mode.
    b.setDisplayMode (VtFftChartBuilder::bars);

    for (auto mode : { 5, -1, 1000 })
    {
        b.setDisplayMode (mode);
        EXPECT_EQ (b.getDisplayMode(), VtFftChartBuilder::bars) << "mode " << mode << " is not stored";
    }
}

TEST (VtFftChartBuilder, FallFactorFollowsSpeedWithinZeroToOne)
{
    struct Case
    {
        float speed;
        float perMs;
    };

    const Case cases[] = {
        // clang-format off
        { 0.0f, 3.9216e-4f }, { 0.75f, 2.77206e-3f }, { 1.0f, 4.61539e-3f },
        { 1.539f, 4.61539e-3f },   // clamped: unclamped the formula divides by about zero
        { -3.0f, 3.9216e-4f },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        VtFftChartBuilder b (nullptr);
        b.setSpeed (c.speed);
        EXPECT_NEAR (b.getFallFactor(), c.perMs, c.perMs * 1.0e-4f) << "speed " << c.speed;
        // NaN would pass through a plain clamp unpredictably, so it must leave the last valid
        // factor in place.
        b.setSpeed (std::numeric_limits<float>::quiet_NaN());
        EXPECT_NEAR (b.getFallFactor(), c.perMs, c.perMs * 1.0e-4f) << "NaN after speed " << c.speed;
    }
}

TEST (VtFftChartBuilder, BallisticsRiseHalfwayFallWithTimeAndHoldKeepsPeaks)
{
    // Each case: settings, the gap before the frame, then one (new, old) step.
    struct Case
    {
        const char* label;
        int type;
        bool hold;
        double gapMs;
        float newY, oldY, expected;
    };

    // With speed 1 the proportional fall covers 0.00461539 of the distance per ms: 16.667 ms gives
    // 7.692 of 100 px, and 1000 ms would give 4.6 times the distance and is limited to all of it.
    // The linear fall runs at 106.667 px per second, 1.7067 px in 16 ms. A rise takes half the
    // distance whatever the time, unless hold is on.
    const Case cases[] = {
        // clang-format off
        { "rise, proportional",           VtFftChartBuilder::proportionalRelease, false, 16.667, 0.0f, 100.0f, 50.0f },
        { "rise, linear",                 VtFftChartBuilder::linearRelease,       false, 16.667, 0.0f, 100.0f, 50.0f },
        { "proportional fall, one frame", VtFftChartBuilder::proportionalRelease, false, 16.667, 100.0f, 0.0f, 7.692f },
        { "proportional fall, 1 s gap",   VtFftChartBuilder::proportionalRelease, false, 1000.0, 100.0f, 0.0f, 100.0f },
        { "linear fall, 16 ms",           VtFftChartBuilder::linearRelease,       false, 16.0,   100.0f, 0.0f, 1.7067f },
        { "linear fall stops at floor",   VtFftChartBuilder::linearRelease,       false, 16.0,   300.0f, 222.0f, 222.2222f },
        { "hold never falls",             VtFftChartBuilder::proportionalRelease, true,  1000.0, 100.0f, 0.0f, 0.0f },
        { "hold takes a rise at once",    VtFftChartBuilder::linearRelease,       true,  16.0,   10.0f, 100.0f, 10.0f },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        // No groups are needed: the empty frames only move the builder's time on, and the step is
        // then applied to a single pair of values.
        SizedBuilder s (nullptr, 44100, 2048, 0);
        s.builder.setSpeed (1.0f);
        s.builder.setBallisticsType (c.type);
        s.builder.setHold (c.hold);

        Frame none;
        s.draw (none); // the first frame's elapsed time is the whole uptime
        s.draw (none, c.gapMs);

        EXPECT_NEAR (s.builder.applyPointFunction (c.newY, c.oldY), c.expected, 1.0e-3f) << c.label;
    }
}

TEST (VtFftChartBuilder, TheFirstFrameNeverOvershoots)
{
    // The clock starts at an uptime of days: the first elapsed time is huge.
    SizedBuilder s (nullptr, 44100, 2048, 0);
    s.clockMs.set (2.0e8);
    Frame none;
    s.draw (none);

    // After 2.0e8 ms an unlimited step would land far beyond the target. The share of the distance
    // is capped at 1, so the point arrives exactly at 200.
    EXPECT_FLOAT_EQ (s.builder.applyPointFunction (200.0f, 0.0f), 200.0f);
}

TEST (VtFftChartBuilder, TiltShearsThePathAboutOneKilohertzAndLeavesThePoints)
{
    SizedBuilder s;
    auto& b = s.builder;
    b.setHold (true); // points jump to the frame at once
    b.setTilt (3.0f);

    auto frame = flatFrame (2, 2048, 100.0f);
    s.draw (frame);

    const auto octave = std::log (2.0f) * b.getXScale();
    EXPECT_NEAR (octave, 84.94f, 0.01f);

    const auto& t = b.getTiltTransform();
    // 1 kHz lies at ln (1000 / 10) * 122.5 = 564 px, the pivot of the shear. An octave is 84.94 px
    // wide, and 3 dB are 3 * 200 / 90 = 6.6667 px.
    float x = 564.0f, y = 100.0f;
    t.transformPoint (x, y);
    EXPECT_NEAR (y, 100.0f, 1.0e-4f) << "1 kHz stays";

    x = 564.0f + octave, y = 100.0f;
    t.transformPoint (x, y);
    EXPECT_NEAR (y, 100.0f - 6.6667f, 1.0e-3f) << "one octave up rises 3 dB";

    EXPECT_NEAR (pathYAt (b.getPath (0), 564.0f), 100.0f, 1.0e-3f);
    // 649 is the whole pixel nearest to one octave above 564, so the expected rise is scaled by 85
    // / 84.94.
    EXPECT_NEAR (pathYAt (b.getPath (0), 649.0f), 100.0f - 6.6667f * 85.0f / octave, 1.0e-3f);

    // Points right of the last bin (22 kHz) are not placed.
    for (const auto& p : b.getPoints (0))
        if (p.x >= 9.0f && p.x <= 940.0f)
            ASSERT_NEAR (p.y, 100.0f, 1.0e-3f) << "point at x " << p.x << " is not tilted";
}

TEST (VtFftChartBuilder, BrokenFramesAreSkipped)
{
    // Which groups of each frame are broken (no channel, or fewer than N/2 rows).
    struct Case
    {
        const char* label;
        std::function<Frame()> make;
        bool broken[2];
    };

    const Case cases[] = {
        // clang-format off
        { "no channel in group 1",  [] { auto f = flatFrame (2, 2048, 50.0f); f[1].setSize (0, 1024); return f; }, { false, true } },
        { "group 0 one row short",  [] { auto f = flatFrame (2, 2048, 50.0f); f[0].setSize (1, 1023); return f; }, { true, false } },
        { "a frame of one group",   [] { return flatFrame (1, 2048, 50.0f); },                                     { false, true } },
        { "an empty frame",         [] { return Frame(); },                                                         { true, true } },
        // clang-format on
    };

    // Relies on the correlation mode following the ordinary modes in the enumeration.
    for (int mode = 0; mode < VtFftChartBuilder::stereoCorrelation; ++mode)
    {
        for (const auto& c : cases)
        {
            SizedBuilder s;
            // Hold lets a rise land at once, so a single frame puts drawn groups exactly on 50;
            // without it they would stop halfway from the floor line.
            s.builder.setHold (true);
            s.builder.setDisplayMode (mode);
            auto frame = c.make();
            s.draw (frame);

            for (int g = 0; g < 2; ++g)
            {
                const auto y = s.builder.getPoints (g)[500].y;

                // A broken group must keep its floor line without stopping the other one, which is
                // why both are checked after the same frame.
                if (c.broken[g])
                    EXPECT_FLOAT_EQ (y, s.builder.getBottom()) << c.label << ", mode " << mode << ", group " << g << " skipped";
                else
                    EXPECT_NEAR (y, 50.0f, 1.0e-3f) << c.label << ", mode " << mode << ", group " << g << " drawn";
            }
        }
    }
}

TEST (VtFftChartBuilder, ModesOneToThreePlaceEveryPoint)
{
    struct Case
    {
        int mode;
        bool hasPath;
    };

    for (auto c : { Case { VtFftChartBuilder::bars, true }, Case { VtFftChartBuilder::dots, true },
                    Case { VtFftChartBuilder::pointsOnly, false } })
    {
        SizedBuilder s;
        auto& b = s.builder;
        b.setHold (true);
        b.setDisplayMode (c.mode);

        auto frame = flatFrame (2, 2048, 80.0f);
        s.draw (frame);

        // Every point up to the last spline window lies on the frame's level; the
        // window trails the newest column by the lead-in columns.
        const auto lastX = (float) b.getColumns (1)[(size_t) (b.getNumColumns() - 2 - b.getLeadingColumns())].x;
        int placed = 0;

        for (const auto& p : b.getPoints (1))
        {
            if (p.x > lastX)
                break;

            ASSERT_NEAR (p.y, 80.0f, 1.0e-2f) << "mode " << c.mode << ", point at x " << p.x;
            ++placed;
        }

        // Without this the loop could end at the first point and prove nothing.
        EXPECT_GT (placed, 900) << "mode " << c.mode;
        EXPECT_EQ (b.getPath (1).isEmpty(), ! c.hasPath) << "mode " << c.mode;
    }
}

TEST (VtFftChartBuilder, HiddenGroupIsNotDrawnAndIsDisabledInTheEngine)
{
    FftManualEngine engine;
    std::vector<juce::AudioBuffer<float>> buffers;
    VtFftChartBuilder b (&engine);
    attachAndPrepare (engine, b, buffers);
    engine.setActive (false);
    engine.timerCallback();
    // The out-of-range checks below depend on this count: with two groups, -1 and 2 are the
    // nearest invalid indices.
    ASSERT_EQ (b.getNumGroups(), 2);

    b.setGroupVisible (1, false);
    EXPECT_FALSE (engine.isGroupEnabled (1));
    EXPECT_FALSE (b.isGroupVisible (1));
    EXPECT_TRUE (b.isGroupVisible (0));

    // Invalid indices must neither touch a real group nor be reported as visible.
    b.setGroupVisible (-1, true);
    b.setGroupVisible (2, true);
    EXPECT_FALSE (b.isGroupVisible (-1));
    EXPECT_FALSE (b.isGroupVisible (2));

    auto frame = flatFrame (2, 2048, 50.0f);
    b.drawFrame (frame);
    EXPECT_TRUE (b.getPath (1).isEmpty());
    EXPECT_FALSE (b.getPath (0).isEmpty());
}

TEST (VtFftChartBuilder, DestructorDetachesAndLeavesFlatPlots)
{
    FftManualEngine engine;
    std::vector<juce::AudioBuffer<float>> buffers;

    {
        VtFftChartBuilder b (&engine);
        attachAndPrepare (engine, b, buffers);
        // A plot that is not flat goes in, so the flat one found after the builder is gone must
        // have been put there by its destructor.
        b.setFilterSpectralPlot (new kvqtest::FftCountingPlot (6.0f));
        ASSERT_NE (b.getFilterSpectralPlot(), nullptr);
        EXPECT_FALSE (b.getFilterSpectralPlot()->isFlat);
    }

    EXPECT_EQ (engine.getChartBuilder(), nullptr);
    ASSERT_NE (engine.getFilterSpectralPlot(), nullptr);
    EXPECT_TRUE (engine.getFilterSpectralPlot()->isFlat) << "group 0 waits for a flat plot";
}

TEST (VtFftChartBuilder, SteadyFramesAllocateNothing)
{
    for (int mode = 0; mode < VtFftChartBuilder::stereoCorrelation; ++mode)
    {
        SizedBuilder s;
        s.builder.setSize (2664, 746);
        s.builder.setTilt (3.0f);
        s.builder.setDisplayMode (mode);
        auto frame = flatFrame (2, 2048, 80.0f);

        s.draw (frame); // lays out the column table; bars and dots grow their paths once
        s.draw (frame);

        // Counts from here on, so the layout and the growth of the paths in the two frames above
        // are left out.
        ScopedAllocationCounter counter;
        s.draw (frame);
        EXPECT_EQ (counter.getCount(), 0u) << "mode " << mode;
    }
}

TEST (VtFftChartBuilder, ResetPutsEverythingOnTheFloorLine)
{
    SizedBuilder s;
    s.builder.setHold (true);
    auto frame = flatFrame (2, 2048, 50.0f);
    s.draw (frame);
    // Shows that the points really left the floor line; otherwise the check after reset() would
    // pass without any reset.
    ASSERT_NEAR (s.builder.getPoints (0)[500].y, 50.0f, 1.0e-3f);

    s.builder.reset();
    EXPECT_FLOAT_EQ (s.builder.getPoints (0)[500].y, s.builder.getBottom());
    EXPECT_TRUE (s.builder.getPath (0).isEmpty());
}

//==============================================================================
// With the real engine

namespace
{
/** Lets frames through to the builder only when asked, so a test can skip the
    frames whose window is only partly filled with its signal. */
struct GatedBuilder : VtFftChartBuilder
{
    using VtFftChartBuilder::VtFftChartBuilder;

    void drawFrame (std::vector<juce::AudioBuffer<float>>& frame) override
    {
        if (open)
            VtFftChartBuilder::drawFrame (frame);
    }

    // Closed at the start, so no frame is drawn until a test opens it; the points then still lie
    // on the floor line.
    bool open = false;
};

struct EngineRig
{
    EngineRig (std::vector<int> groups, int processingMode = 0, int overlapOrder = 1)
    {
        builder.setClock (clockMs);
        builder.setFrequencyRange (10.0f, 35000.0f);
        // Sizing the builder attaches it, so this has to come before the engine is prepared for
        // the chart to take part in the preparation.
        builder.setSize (1000, 200);
        engine.setProcessingMode (processingMode);
        engine.setOverlapOrder (overlapOrder);
        engine.prepare (48000.0, kvqtest::fftLayout (std::move (groups)), buffers);
        engine.setActive (true);
        engine.timerCallback();
    }

    // Detaches while all members still exist. They are destroyed in reverse order, so the clock
    // and the buffers go before the builder and the engine.
    ~EngineRig() { engine.setChartBuilder (nullptr); }

    /** Pushes one hop of signal; returns after the frame it completes was drawn. */
    void hop (const std::function<float (juce::int64, int, int)>& signal)
    {
        kvqtest::fftPush (engine, buffers, engine.getHop(), 512, t, signal);
        engine.drain();
        // Moved between computing the frame and consuming it, so every drawn frame follows the
        // last one by 16 ms.
        clockMs.advance (16.0);
        engine.consumeFrame();
    }

    FftManualEngine engine;
    GatedBuilder builder { &engine };
    std::vector<juce::AudioBuffer<float>> buffers;
    juce::int64 t = 0;
    FakeClock clockMs { 1000.0 };
};
}

TEST (VtFftChartBuilder, ASineOnItsBinHalvesItsDistanceEachFrameAndHoldKeepsIt)
{
    EngineRig rig ({ 2, 2 });
    const auto sine = [] (juce::int64 t, int, int) { return kvqtest::fftSine (t, 64.0, 2048); }; // 1500 Hz
    const auto silence = [] (juce::int64, int, int) { return 0.0f; };

    rig.hop (sine); // the first window is half empty
    rig.builder.open = true;

    const auto& pts = rig.builder.getPoints (1);
    // Points are one pixel apart and begin at -1, so x = 614 is entry 615. That x belongs to 1500
    // Hz: ln (150) * 122.5 = 614.
    const auto k = (size_t) (614 - pts.front().x);
    ASSERT_EQ (pts[k].x, 614.0f);

    rig.hop (sine);
    EXPECT_NEAR (pts[k].y, 222.222f / 2.0f, 0.05f) << "halfway from the floor line to 0 dB";

    // A rise halves what remains: from 222.222 to 111.111 in the first frame and to 55.556 in the
    // second.
    rig.hop (sine);
    EXPECT_NEAR (pts[k].y, 222.222f / 4.0f, 0.05f);

    rig.builder.setHold (true);
    rig.hop (sine);
    const auto held = pts[k].y;
    EXPECT_NEAR (held, 0.0f, 0.05f) << "hold takes the peak at once";

    // Enough silent hops for the sine to leave the analysis window, so what remains at this point
    // is the held peak and not the signal.
    for (int i = 0; i < 6; ++i)
        rig.hop (silence);

    EXPECT_FLOAT_EQ (pts[k].y, held) << "the held peak stays after the sine stops";

    rig.builder.setHold (false);
    rig.hop (silence);
    EXPECT_GT (pts[k].y, held) << "released, it falls";
}

TEST (VtFftChartBuilder, StereoCorrelationFollowsTheStatistics)
{
    // One slot, hop N: every frame is its own block of samples, none shared.
    EngineRig rig ({ 2 }, juce::VtFftProcessor::stereoStatistics, 0);
    rig.builder.setDisplayMode (VtFftChartBuilder::stereoCorrelation);
    rig.builder.open = true;

    // The fixed seed gives the same noise on every run, which the narrow tolerances below need.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> samples (1 << 16);

    for (auto& v : samples)
        v = noise (rng);

    const auto same = [&] (juce::int64 t, int, int) { return samples[(size_t) t % samples.size()]; };
    const auto leftOnly = [&] (juce::int64 t, int, int c) { return c == 0 ? samples[(size_t) t % samples.size()] : 0.0f; };
    const auto silence = [] (juce::int64, int, int) { return 0.0f; };

    const auto& cols = rig.builder.getColumns (0);
    const auto middle = rig.builder.getNumColumns() / 2;

    rig.hop (same);
    ASSERT_GT (rig.builder.getNumColumns(), 10);
    EXPECT_NEAR (rig.builder.getCorrelation (0, middle), 0.064493f, 1.0e-5f) << "identical channels: q rises toward 1";
    // The curve is centred in the 200 px: y = 100 * (1 - q), so q = 0.064493 gives 93.551, and a q
    // of 1 would reach the top.
    EXPECT_NEAR (cols[(size_t) middle].y, 93.551f, 1.0e-3f);

    const auto q = rig.builder.getCorrelation (0, middle);

    // At 16 ms a frame, 21 silent frames come to 336 ms, during which q must not move; the next
    // frame, at 352 ms, is the first to lower it.
    for (int frame = 1; frame <= 21; ++frame)
    {
        rig.hop (silence);
        ASSERT_FLOAT_EQ (rig.builder.getCorrelation (0, middle), q) << "silent frame " << frame << " keeps q";
    }

    rig.hop (silence);
    EXPECT_NEAR (rig.builder.getCorrelation (0, middle), q * 0.80074f, 1.0e-6f) << "the 22nd silent frame decays";

    // A fresh rig, because q carries over from frame to frame and the first one has already seen
    // identical channels.
    EngineRig oneSided ({ 2 }, juce::VtFftProcessor::stereoStatistics, 0);
    oneSided.builder.setDisplayMode (VtFftChartBuilder::stereoCorrelation);
    oneSided.builder.open = true;
    oneSided.hop (leftOnly);

    // A silent channel makes the product of the two channel powers zero, the case where a
    // normalised correlation would divide zero by zero. The expected q of 0 is the centre line at
    // y = 100.
    for (int j = 0; j < oneSided.builder.getNumColumns(); ++j)
        ASSERT_NEAR (oneSided.builder.getColumns (0)[(size_t) j].y, 100.0f, 1.0e-4f) << "column " << j << ": one silent channel reads 0, not NaN";
}
