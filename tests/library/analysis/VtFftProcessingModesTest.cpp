/*
 * Checks what the FFT engine draws or publishes for known signals in its processing modes. A test
 * calls start(), selects a mode where it needs one, runs handshake() so that the change is
 * applied, and then feeds samples. The spectrum modes end as pixel rows in the chart builder
 * double, while stereo statistics are read from the engine. Several tests change mode or geometry
 * and feed again on the same engine, so a feed must be long enough to replace the audio the
 * previous case left.
 */
#include "support/FftEngineFixture.h"

#include "library/analysis/VtFastPowerToDb.h"

#include <limits>

using namespace kvqtest;
using juce::VtFftProcessor;

namespace
{
using FftModes = FftEngineFixture;

// Left: full scale on bin 64; right: half scale (-6.02 dB) on bin 128.
float leftRight (juce::int64 t, int, int channel)
{
    return channel == 0 ? fftSine (t, 64, 2048) : fftSine (t, 128, 2048, 0.5f);
}

// Finds the loudest level of bins 1 to 1023 outside the peaks' surroundings, which are 7 bins
// either side: a peak at 64 leaves out 57 to 71. The start value lies below the engine's silence
// of -400 dB, so a bin that is read replaces it.
float maxDbAwayFrom (const FftChartBuilderDouble& b, size_t group, std::initializer_list<int> peaks)
{
    float loudest = -1000.0f;

    for (int k = 1; k < 1024; ++k)
    {
        bool near = false;

        for (auto p : peaks)
            near |= std::abs (k - p) < 8;

        if (! near)
            loudest = juce::jmax (loudest, b.dbAt (group, k));
    }

    return loudest;
}

/** A curve that differs from bin to bin: a bin given another's correction shows. */
class RampPlot : public FftCountingPlot
{
public:
    static float at (int k) { return 4.0f - 0.01f * (float) k; }

    void finaliseCurves (std::vector<juce::MemoryBlock>& c, std::vector<juce::MemoryBlock>&) override
    {
        for (auto& b : c)
            for (int k = 0; k < (int) (b.getSize() / sizeof (float)); ++k)
                static_cast<float*> (b.getData())[k] = at (k);
    }
};
}

TEST_F (FftModes, AFullScaleSineOnABinCentreReadsZeroDecibels)
{
    start();
    feed (4096, [] (juce::int64 s, int, int) { return fftSine (s, 64, 2048); });

    for (size_t g = 0; g < 2; ++g)
    {
        EXPECT_NEAR (builder.dbAt (g, 64), 0.0f, 0.01f);
        // The analysis window spreads a centred tone symmetrically into its neighbours; -3.34 dB
        // is an amplitude of about 0.68 one bin away.
        EXPECT_NEAR (builder.dbAt (g, 63), -3.34f, 0.01f);
        EXPECT_NEAR (builder.dbAt (g, 65), -3.34f, 0.01f);
        EXPECT_LT (maxDbAwayFrom (builder, g, { 64 }), -90.0f);
    }
}

TEST_F (FftModes, EachModePicksItsChannels)
{
    // dB at bins 64 and 128 of a stereo group; nullopt-like -1000 means "below -90".
    constexpr float quiet = -1000.0f;
    struct Case
    {
        int mode;
        float at64;
        float at128;
    };
    // The right tone has half amplitude, 20 log10 (0.5) = -6.02 dB. Sum and difference are halved,
    // so the left tone drops to 0.5 (-6.02 dB) and the right to 0.25 (-12.04 dB); the two modes
    // agree because the tones lie on different bins. The loudest channel is chosen bin by bin, so
    // both tones keep their own level.
    const Case cases[] {
        // clang-format off
        { VtFftProcessor::loudestChannel,       0.0f,   -6.02f  },
        { VtFftProcessor::leftChannel,          0.0f,   quiet   },
        { VtFftProcessor::rightChannel,         quiet,  -6.02f  },
        { VtFftProcessor::sumOfChannels,        -6.02f, -12.04f },
        { VtFftProcessor::differenceOfChannels, -6.02f, -12.04f },
        // clang-format on
    };

    start();

    for (auto c : cases)
    {
        engine.setProcessingMode (c.mode);
        handshake();
        feed (4096, leftRight);

        for (auto [bin, expected] : { std::pair { 64, c.at64 }, std::pair { 128, c.at128 } })
        {
            if (expected == quiet)
                EXPECT_LT (builder.dbAt (0, bin), -90.0f) << "mode " << c.mode << " bin " << bin;
            else
                EXPECT_NEAR (builder.dbAt (0, bin), expected, 0.02f) << "mode " << c.mode << " bin " << bin;
        }
    }
}

TEST_F (FftModes, OneChannelGroups)
{
    start ({ 1, 1 });
    auto mono = [] (juce::int64 s, int, int) { return fftSine (s, 64, 2048); };

    for (auto mode : { 0, 1, 2, 3 })
    {
        engine.setProcessingMode (mode);
        handshake();
        feed (4096, mono);
        EXPECT_NEAR (builder.dbAt (0, 64), 0.0f, 0.01f) << "mode " << mode;
    }

    engine.setProcessingMode (VtFftProcessor::differenceOfChannels);
    handshake();
    feed (4096, mono);

    for (auto row : builder.rows[0])
        ASSERT_EQ (row, 1000.0f);
}

TEST_F (FftModes, LevelsMapToPixelRowsOfTheChart)
{
    // Silence is -400 dB; a constant curve lifts it to the level under test.
    struct Case
    {
        float curveDb;
        float row;
    };
    const Case cases[] {
        // clang-format off
        { 355.0f, 100.0f },     // -45 dB: middle of a 200-pixel area from -90 to 0
        { 400.0f, 0.0f },       // 0 dB: top
        { 406.0f, -13.333f },   // +6 dB: above the area, not clamped
        { 0.0f,   220.0f },     // silence: clamped to the floor line
        // clang-format on
    };

    start();
    // The arguments are lowest level, highest level, top, height and floor line. One dB is 200 /
    // 90 = 2.222 pixels, so -45 dB lies at 45 x 2.222 = 100, and silence at -400 dB would reach
    // row 889 but stops at 220.
    builder.setGeometry (-90.0f, 0.0f, 0.0f, 200.0f, 220.0f);
    auto* plot = new FftCountingPlot();
    engine.setFilterSpectralPlot (plot, 0);

    for (auto c : cases)
    {
        plot->db = c.curveDb;
        plot->requestRecompute();
        feed (2048, [] (juce::int64, int, int) { return 0.0f; });
        EXPECT_NEAR (builder.rows[0][100], c.row, 0.01f) << "curve " << c.curveDb;
        EXPECT_FLOAT_EQ (builder.rows[1][100], 220.0f); // group 1 has a flat plot
    }
}

TEST_F (FftModes, EveryRowIsItsBinsLevelPlusTheCurveMappedAndFloored)
{
    // The rows are made in one pass over the samples and one over the bins, in
    // place and in blocks, on whichever instruction set the machine has; they
    // must equal, bit for bit, the steps taken one at a time.
    constexpr int n = 2048;
    constexpr float minLevel = -90.0f, maxLevel = 0.0f, top = 10.0f, height = 200.0f, bottom = 205.0f;
    const auto signal = [] (juce::int64 s, int, int channel) {
        // Repeatable noise: it depends on sample index and channel alone, so the test can rebuild
        // the frame later. The remainder runs from 0 to 2000 and the result from -1 to 1; sample 0
        // gives -1 on the left and (97 - 1000) / 1000 = -0.903 on the right.
        const auto noise = (float) ((s * 2654435761LL + channel * 97) % 2001 - 1000) / 1000.0f;
        return fftSine (s, 64, n, channel == 0 ? 1.0f : 0.5f) + 0.01f * noise;
    };
    struct Case
    {
        int mode;
        float rightSign; // 0: left alone, windowed by 2/N; else left +- right, by 1/N
        bool aboveTheArea;
    };
    // At bin 64 the curve adds 4 - 0.64 = 3.36 dB. Left alone is 0 dB and ends at +3.36; the sum
    // is (1 + 0.5) / 2 = 0.75 or -2.5 dB and ends at +0.86, so both pass the 0 dB top. The
    // difference is (1 - 0.5) / 2 = 0.25 or -12.04 dB and stays inside.
    const Case cases[] {
        // clang-format off
        { VtFftProcessor::leftChannel,          0.0f,  true  },
        { VtFftProcessor::sumOfChannels,        1.0f,  true  },
        { VtFftProcessor::differenceOfChannels, -1.0f, false },
        // clang-format on
    };

    start();
    builder.setGeometry (minLevel, maxLevel, top, height, bottom);
    engine.setFilterSpectralPlot (new RampPlot(), 0);

    for (auto c : cases)
    {
        engine.setProcessingMode (c.mode);
        handshake();
        feed (2 * n, signal);
        const auto frameStart = t - n;

        // JUCE's in-place real transform works in 2 n floats, though just the first n hold input.
        std::vector<float> y (2 * n), window ((size_t) n);
        // A full-scale sine puts N / 2 into its bin, so 2 / N brings it to 1; for two channels 1 /
        // N also halves their sum. The factor goes into the window before the samples are
        // multiplied, because another order could round differently and the comparison is exact.
        const auto scale = (c.rightSign == 0.0f ? 2.0f : 1.0f) / (float) n;
        juce::FloatVectorOperations::copyWithMultiply (window.data(), engine.getWindowTable().data(), scale, n);

        for (int i = 0; i < n; ++i)
            y[(size_t) i] = c.rightSign == 0.0f  ? signal (frameStart + i, 0, 0)
                            : c.rightSign > 0.0f ? signal (frameStart + i, 0, 0) + signal (frameStart + i, 0, 1)
                                                 : signal (frameStart + i, 0, 0) - signal (frameStart + i, 0, 1);

        juce::FloatVectorOperations::multiply (y.data(), window.data(), n);
        juce::dsp::FFT (11).performRealOnlyForwardTransform (y.data(), true);

        std::vector<float> expected (n / 2);

        for (int k = 0; k < n / 2; ++k)
        {
            const auto re = y[(size_t) (2 * k)], im = y[(size_t) (2 * k + 1)];
            expected[(size_t) k] = juce::vtFastPowerToDb (re * re + im * im, VtFftProcessor::silenceDb) + RampPlot::at (k);
        }

        const auto pixelsPerDb = height / (maxLevel - minLevel);
        // The mapping is folded into one multiply and one add: the offset is 10 + 200 - 90 x 2.222
        // = 10, so 0 dB lands on row 10. -90 dB would land on 210, and the minimum holds it at
        // 205.
        juce::FloatVectorOperations::multiply (expected.data(), -pixelsPerDb, n / 2);
        juce::FloatVectorOperations::add (expected.data(), top + height + minLevel * pixelsPerDb, n / 2);
        juce::FloatVectorOperations::min (expected.data(), expected.data(), bottom, n / 2);

        ASSERT_EQ (builder.rows[0].size(), expected.size()) << "mode " << c.mode;
        EXPECT_EQ (expected[64] < top, c.aboveTheArea) << "mode " << c.mode; // the sine; the noise lies in the area
        EXPECT_EQ (expected[0], bottom) << "mode " << c.mode;                // DC: silent, on the floor line

        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ (builder.rows[0][k], expected[k]) << "mode " << c.mode << ", bin " << k;
    }
}

TEST_F (FftModes, BrokenInputOrAnEmptyLevelRangeLieOnTheFloorLine)
{
    struct Case
    {
        float sample;
        float minLevel;
        float maxLevel;
    };
    const Case cases[] {
        // clang-format off
        { std::numeric_limits<float>::quiet_NaN(), -90.0f, 0.0f },
        { std::numeric_limits<float>::infinity(),  -90.0f, 0.0f },
        { 0.5f,                                    -40.0f, -40.0f },
        // clang-format on
    };

    start();

    for (auto c : cases)
    {
        builder.setGeometry (c.minLevel, c.maxLevel, 0.0f, 200.0f, 220.0f);
        // One sample in 100 is replaced, so a 2048-sample frame holds at least 20 of them and the
        // transform carries a NaN or infinity into its bins. In the last case the samples are
        // ordinary, but the level range has no width to divide by.
        feed (4096, [&] (juce::int64 s, int, int) { return s % 100 == 7 ? c.sample : fftSine (s, 64, 2048); });

        for (auto row : builder.rows[0])
            ASSERT_EQ (row, 220.0f) << "sample " << c.sample;
    }
}

TEST_F (FftModes, StereoStatisticsOfIdenticalChannelsAgree)
{
    start();
    engine.setProcessingMode (VtFftProcessor::stereoStatistics);
    handshake();
    feed (4096, [] (juce::int64 s, int, int) { return fftSine (s, 64, 2048) + fftSine (s, 301, 2048, 0.1f); });

    const auto stats = engine.getPublishedStatistics();
    ASSERT_NE (stats.crossSpectrum, nullptr);

    for (size_t g = 0; g < 2; ++g)
    {
        const auto* cross = (*stats.crossSpectrum)[g].getReadPointer (0);
        const auto* left = (*stats.leftPower)[g].getReadPointer (0);
        const auto* right = (*stats.rightPower)[g].getReadPointer (0);

        EXPECT_GT (cross[63], 0.1f); // bin 64 is stored at entry 63

        for (int k = 0; k < 1024; ++k)
        {
            ASSERT_FLOAT_EQ (cross[k], left[k]) << k;
            ASSERT_FLOAT_EQ (right[k], left[k]) << k;
        }

        // Entry k holds bin k + 1, so these two would be bins 1023 and 1024; they stay at exactly
        // 0.
        EXPECT_EQ (cross[1022], 0.0f);
        EXPECT_EQ (cross[1023], 0.0f);
    }
}

// The chart builder reads the published statistics set until it asks again; the
// first pass after coming back to statistics must write the other set, whatever
// number of frames the other mode published meanwhile.
TEST_F (FftModes, ReenteringStereoStatisticsWritesTheSetThatIsNotPublished)
{
    const auto signal = [] (juce::int64 s, int, int) { return fftSine (s, 64, 2048); };
    start();

    // One to four frames cover odd and even counts, so a write side chosen by the parity of
    // published frames would be caught.
    for (int framesInBetween = 1; framesInBetween <= 4; ++framesInBetween)
    {
        SCOPED_TRACE (juce::String (framesInBetween) + " frames of another mode in between");
        engine.setProcessingMode (VtFftProcessor::stereoStatistics);
        handshake();
        feed (4096, signal);
        const auto published = engine.getPublishedStatistics().crossSpectrum;
        ASSERT_NE (published, nullptr);

        engine.setProcessingMode (VtFftProcessor::loudestChannel);
        handshake();

        for (int frames = 0; frames < framesInBetween;)
        {
            fftPush (engine, buffers, 512, 512, t, signal);

            while (frames < framesInBetween && engine.analysisStep() == FftManualEngine::StepResult::processed)
            {
                ++frames;
                engine.consumeFrame();
            }
        }

        EXPECT_EQ (engine.getPublishedStatistics().crossSpectrum, published) << "another mode published statistics";

        engine.setProcessingMode (VtFftProcessor::stereoStatistics);
        handshake();
        // This has to be a copy, since the comparison below reads the same set again through the
        // pointer after the next pass.
        const auto shown = *published; // what the chart builder is reading

        // Blocks of 512 are pushed until one step succeeds, so exactly one pass writes statistics;
        // a second could rightly return to the first set.
        for (bool written = false; ! written;)
        {
            fftPush (engine, buffers, 512, 512, t, signal);
            written = engine.analysisStep() == FftManualEngine::StepResult::processed;
        }

        EXPECT_NE (engine.getPublishedStatistics().crossSpectrum, published) << "the published set was written again";

        for (size_t g = 0; g < shown.size(); ++g)
            for (int k = 0; k < shown[g].getNumSamples(); ++k)
                ASSERT_EQ (shown[g].getSample (0, k), (*published)[g].getSample (0, k)) << "group " << g << ", entry " << k;

        engine.consumeFrame();
    }
}

TEST_F (FftModes, StereoStatisticsNeedAnAllStereoLayout)
{
    // Group 0 has one channel, so statistics stay unpublished although a whole frame's worth of
    // 2048 samples arrives.
    start ({ 1, 2 });
    engine.setProcessingMode (VtFftProcessor::stereoStatistics);
    handshake();

    fftPush (engine, buffers, 2048, 512, t, leftRight);
    engine.drain();

    EXPECT_EQ (engine.getPublishedStatistics().crossSpectrum, nullptr);

    // Nothing is published, so the display keeps its (cleared) half.
    engine.consumeFrame();
    auto* shown = builder.lastFrame;
    engine.consumeFrame();
    EXPECT_EQ (builder.lastFrame, shown);
}
