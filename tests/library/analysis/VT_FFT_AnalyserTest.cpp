/*
 * Tests a spectrum analyser component and the processor behind it, from decibel mapping and bin
 * limits to painted pixels. AnalyserFixture pushes no audio, so an update draws silence unless a
 * hook replaces the points. RunningAnalyserFixture gets the analysis thread going, pushes a sine
 * in blocks and calls update until its spectrum arrives. Two vertical scales are in use: a local
 * one, with 0 dB at 0 and -100 dB at the reference height, and component pixels, reached through
 * the analyser's transform.
 */
#include "support/TestPrinters.h"
#include "support/AllocationCounter.h"
#include "library/analysis/VT_FFT_Analyser.h"
#include <gtest/gtest.h>

namespace
{
using Buffers = std::vector<juce::AudioBuffer<float>>;

// Bins the filter curve was asked for.
struct RecordingCurve : juce::VT_FFT_Analyser::FilterCurve
{
    // Not owned and may be null, in which case nothing is recorded. The vector must outlive any
    // update that asks the curve for bins.
    std::vector<int>* bins;
    double db;
    int fftSize = 0;
    RecordingCurve (std::vector<int>* b, double level) : bins (b), db (level) {}
    void setSampleRate (double) override {}
    void setFftSize (int n) override { fftSize = n; }
    double dbAtBin (int bin) override
    {
        if (bins) bins->push_back (bin);
        return db;
    }
};

// Makes one stereo buffer with the same sine on both channels. The wave completes bin cycles in
// size samples, so a frame of that size holds whole cycles and the energy centres on that bin.
Buffers sine (int numSamples, int bin, int size, float amplitude = 1.0f)
{
    Buffers b (1, juce::AudioBuffer<float> (2, numSamples));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            b[0].setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * bin * i / (double) size));
    return b;
}

// Looks at channel 0 only; a result of 0 means that spectrum is entirely empty.
float peakOf (const juce::AudioBuffer<float>& b)
{
    return b.getMagnitude (0, 0, b.getNumSamples());
}

// y in the component of a level in dB, at tilt 0.
float yOfDb (const juce::VT_FFT_Analyser& a, float db)
{
    // Linear in dB before the transform: -30 dB gives ref - 0.7 x ref = 0.3 x ref. With the
    // fixture's range and height, the transform takes that to pixel row 200.
    const auto ref = a.getReferenceHeight();
    const auto y = ref + (db + 100.0f) * (0.0f - ref) / 100.0f;
    return juce::Point<float> (0.0f, y).transformedBy (a.getTransform()).y;
}

struct AnalyserFixture : ::testing::Test
{
    juce::VT_FFT_Processor processor { 1, 0 };
    juce::VT_FFT_Analyser analyser { processor };

    void SetUp() override
    {
        analyser.setSize (800, 400);
        // 60 dB over 400 pixels puts 0 dB at row 0 and -60 dB at row 400, the numbers the tests
        // below rely on.
        analyser.setRange (-60.0f, 0.0f);
    }
};

TEST_F (AnalyserFixture, LevelsMapToTheRangeAndStopAtTheFloor)
{
    EXPECT_NEAR (yOfDb (analyser, 0.0f), 0.0f, 1.0e-3f);
    EXPECT_NEAR (yOfDb (analyser, -60.0f), 400.0f, 1.0e-3f);

    // Sends a raw bin magnitude through levelOf and the transform to a pixel row. At tilt 0 the x
    // passed in does not matter, so 0 will do.
    auto level = [&] (float magnitude) {
        return juce::Point<float> (0.0f, analyser.levelOf (magnitude, 5, 0)).transformedBy (analyser.getTransform()).y;
    };
    const auto n = (float) processor.getFftSize();
    // A full-scale sine centred on a bin has magnitude n / 2, which is why that value and not 1
    // must read as 0 dB.
    EXPECT_NEAR (level (n / 2.0f), 0.0f, 0.01f) << "a full-scale bin reads 0 dB";
    EXPECT_NEAR (level (0.0f), 400.0f, 0.01f) << "silence is drawn at the floor, minDb";

    // With a tilt of either sign the floor lies at -100 dB, the level that sits at the reference
    // height.
    analyser.setTilt (6.0f);
    EXPECT_FLOAT_EQ (analyser.getFloorDb(), -100.0f);
    analyser.setTilt (-6.0f);
    EXPECT_FLOAT_EQ (analyser.getFloorDb(), -100.0f);

    // -250 dB for silence comes before the curve: +300 dB lifts it to +50 dB.
    analyser.setTilt (0.0f);
    analyser.setFilterCurve (std::make_unique<RecordingCurve> (nullptr, 300.0));
    analyser.setCurveOp (0, juce::VT_FFT_Analyser::addCurve);
    EXPECT_NEAR (level (0.0f), yOfDb (analyser, 50.0f), 0.01f);
    // Now 0 dB less 300 gives -300 dB, which must be held at the floor, row 400.
    analyser.setCurveOp (0, juce::VT_FFT_Analyser::subtractCurve);
    EXPECT_NEAR (level (n / 2.0f), 400.0f, 0.01f) << "no level under the floor";
}

TEST_F (AnalyserFixture, PositiveTiltRaisesTheRightSide)
{
    analyser.setTilt (3.0f);
    const auto& t = analyser.getTransform();
    // The same local height is transformed at two x positions, so any difference comes from the
    // tilt alone. Rows count downwards, hence the low bin must have the larger y.
    const auto y = analyser.levelOf ((float) processor.getFftSize() / 2.0f, 5, 0);
    const auto lowX = analyser.binToX (2), highX = analyser.binToX (400);
    EXPECT_GT (juce::Point<float> (lowX, y).transformedBy (t).y, juce::Point<float> (highX, y).transformedBy (t).y);
}

TEST_F (AnalyserFixture, RangeDepthAndSpeedRejectWhatCannotBeDrawn)
{
    struct Case
    {
        const char* what;
        std::function<void()> set;
        float min, max;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order on one analyser. The four rejected settings come first and must leave
    // the -60 to 0 set in SetUp; the last two do change the range. Depth ignores the sign: 90
    // gives a minimum of -90.
    const Case cases[] {
        // clang-format off
        { "empty range",      [&] { analyser.setRange (-10.0f, -10.0f); }, -60.0f, 0.0f },
        { "non-finite range", [&] { analyser.setRange (nan, 0.0f); },      -60.0f, 0.0f },
        { "depth 0",          [&] { analyser.setDepth (0.0f); },           -60.0f, 0.0f },
        { "depth NaN",        [&] { analyser.setDepth (nan); },            -60.0f, 0.0f },
        { "depth -30",        [&] { analyser.setDepth (-30.0f); },         -30.0f, 0.0f },
        { "depth 90",         [&] { analyser.setDepth (90.0f); },          -90.0f, 0.0f },
        // clang-format on
    };
    for (auto& c : cases)
    {
        c.set();
        EXPECT_EQ (analyser.getMinDb(), c.min) << c.what;
        EXPECT_EQ (analyser.getMaxDb(), c.max) << c.what;
        EXPECT_TRUE (analyser.getTransform().mat11 != 0 && std::isfinite (analyser.getTransform().mat11)) << c.what;
    }

    struct Speed
    {
        float set;
        float speed;
        float fall;
    };
    // Speed is clamped to 0..1 before use. The expected times fit 13 + 140 x (1 - log10 (1 + 99 x
    // speed) / 2): speed 1 gives 13, speed 0 gives 153, and 0.5 gives about 33.8.
    for (auto s : { Speed { 2.0f, 1.0f, 13.0f }, Speed { -1.0f, 0.0f, 153.0f }, Speed { 0.5f, 0.5f, 13.0f + 140.0f * (1.0f - 0.5f * std::log10 (50.5f)) } })
    {
        analyser.setSpeed (s.set);
        EXPECT_EQ (analyser.getSpeed(), s.speed) << "set " << s.set;
        EXPECT_NEAR (analyser.getFallTime(), s.fall, 1.0e-3f) << "set " << s.set;
    }
    // An index out of range gives a fixed fall time, whatever the speed set above.
    analyser.setFftSizeIndex (14);
    EXPECT_EQ (analyser.getFallTime(), 100.0f) << "an index outside 0..13";
}

TEST_F (AnalyserFixture, SizeIndexSizesTheSpectraAndKeepsBinsInside)
{
    std::vector<int> hookBins, curveBins;
    analyser.setFilterCurve (std::make_unique<RecordingCurve> (&curveBins, 0.0));
    analyser.setCurveOp (0, juce::VT_FFT_Analyser::addCurve);
    // The hook sees the bin of a point as it is built, and the curve records the bins it is asked
    // for, so both routes into the spectrum are watched.
    analyser.pointHook = [&] (float&, int, int bin, float&) { hookBins.push_back (bin); };

    for (int style : { 0, 1 })
    {
        analyser.setStyle (style);
        analyser.setNumBars (40);
        analyser.setSize (800, 400);

        // The rates are far apart so that the visible frequencies fall on very different bins: at
        // 8000 Hz the spectrum already ends at 4000 Hz.
        for (float rate : { 8000.0f, 192000.0f })
        {
            processor.setSampleRate (rate);
            // -1 and 14 lie just outside the valid indices and must still leave sizes that agree
            // with the processor.
            for (int index = -1; index <= 14; ++index)
            {
                analyser.setFftSizeIndex (index);
                const auto n = processor.getFftSize();
                ASSERT_EQ (analyser.getSpectra()[0].getNumSamples(), n / 2) << "index " << index;

                // Emptied per index, since recorded bins may only be compared with the n they were
                // recorded under.
                hookBins.clear();
                curveBins.clear();
                analyser.update();

                const auto tag = "style " + std::to_string (style) + " rate " + std::to_string (rate) + " index " + std::to_string (index);
                // Bin 0 is never the first one drawn, and at least one bin must remain between the
                // first and the end.
                EXPECT_GE (analyser.getFirstBin(), 1) << tag;
                EXPECT_GT (analyser.getBinCount(), analyser.getFirstBin()) << tag;
                EXPECT_LE (analyser.getBinCount(), n / 2) << tag;
                for (auto* seen : { &hookBins, &curveBins })
                    for (auto b : *seen)
                        ASSERT_TRUE (b >= 0 && b < n / 2) << tag << ": bin " << b;
            }
        }
    }
}

TEST (OlderAnalyserShapes, TensionFollowsShortSteps)
{
    struct Case
    {
        float step;
        float current;
        float expected;
    };
    // Steps of 2.1 and above keep the current tension. Below that it shrinks: the value at step 2
    // is 0.01 + 0.14 / 1.1 = 0.13727, on a line from 0.01 at step 1 to 0.15 at step 2.1.
    for (auto c : { Case { 1.0f, 0.3f, 0.01f }, Case { 2.0f, 0.3f, 0.13727273f }, Case { 2.1f, 0.3f, 0.3f }, Case { 5.0f, 0.2f, 0.2f } })
        EXPECT_NEAR (juce::VT_FFT_Analyser::tensionForStep (c.step, c.current), c.expected, 1.0e-6f) << "step " << c.step;
}

TEST (OlderAnalyserShapes, BarsFollowACentripetalSpline)
{
    const juce::Point<float> p0 (0, 100), p1 (10, 0), p2 (20, 50), p3 (30, 50);
    // A straight line from P1 to P2 would give 25 at x = 15; the outer points bend it to 23.31.
    // The optional last argument changes that bend, as the next check shows.
    EXPECT_NEAR (juce::VT_FFT_Analyser::splineAt (p0, p1, p2, p3, 15.0f), 23.31f, 0.01f);
    EXPECT_NEAR (juce::VT_FFT_Analyser::splineAt (p0, p1, p2, p3, 15.0f, 0.5f), 23.03f, 0.01f);
    EXPECT_NEAR (juce::VT_FFT_Analyser::splineAt (p0, p1, p2, p3, 10.0f), 0.0f, 1.0e-4f) << "passes through P1";
    EXPECT_NEAR (juce::VT_FFT_Analyser::splineAt (p0, p1, p2, p3, 20.0f), 50.0f, 1.0e-4f) << "passes through P2";
    // Doubled end points make the first and last chords zero long, which must not lead to a
    // division by zero.
    EXPECT_TRUE (std::isfinite (juce::VT_FFT_Analyser::splineAt (p1, p1, p2, p2, 15.0f))) << "zero chords";
}

TEST_F (AnalyserFixture, PaintSkipsEmptyShapesAndTransparentColours)
{
    // Paints onto a fresh transparent image per call, so an alpha of 0 means that nothing was
    // drawn at that pixel.
    auto render = [&] {
        juce::Image image (juce::Image::ARGB, 800, 400, true);
        juce::Graphics g (image);
        analyser.paint (g);
        return image;
    };

    EXPECT_EQ (render().getPixelAt (400, 300).getAlpha(), 0) << "nothing is built before the first frame";

    // Every point at -30 dB: the curve runs across mid-height.
    const auto ref = analyser.getReferenceHeight();
    // Writes the local height, not the pixel row, because the transform is applied later: 0.3 x
    // ref ends up at row 200. Rows 100 and 300 then probe above and below the line.
    analyser.pointHook = [&] (float& y, int, int, float&) { y = ref + 70.0f * (0.0f - ref) / 100.0f; };
    analyser.setColours (0, juce::Colours::red, juce::Colours::blue, 2.0f);
    analyser.update();

    auto image = render();
    EXPECT_EQ (image.getPixelAt (400, 300), juce::Colours::blue) << "the fill below the curve";
    EXPECT_EQ (image.getPixelAt (400, 100).getAlpha(), 0) << "nothing above the curve";

    analyser.setColours (0, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 2.0f);
    image = render();
    EXPECT_EQ (image.getPixelAt (400, 300).getAlpha(), 0);
    // Row 200 is on the curve itself, so this checks the line as well as the fill.
    EXPECT_EQ (image.getPixelAt (400, 200).getAlpha(), 0);

    analyser.setColours (0, juce::Colours::red, juce::Colours::blue, 2.0f);
    analyser.setGroupVisible (0, false);
    EXPECT_EQ (render().getPixelAt (400, 300).getAlpha(), 0) << "a hidden group";
    analyser.setGroupVisible (5, true); // no such group: ignored
}

TEST_F (AnalyserFixture, BarsSitOnTheFloorForSilenceAndFillTheWidth)
{
    analyser.setStyle (juce::VT_FFT_Analyser::barsStyle);
    analyser.setNumBars (20);
    analyser.setSize (800, 400);
    analyser.update();

    const auto& bars = analyser.getBars (0);
    ASSERT_EQ (bars.size(), 20u);
    // Twenty bars share 800 pixels, 40 each, and x is the middle of a bar: 20 for the first, 19 x
    // 40 + 20 = 780 for the last.
    EXPECT_FLOAT_EQ (bars.front().x, 20.0f);
    EXPECT_FLOAT_EQ (bars.back().x, 780.0f);
    for (auto& b : bars)
        EXPECT_NEAR (b.y, 400.0f, 0.01f) << "bar at " << b.x;
}

// The real analysis thread; waits are bounded and end on the event awaited.
struct RunningAnalyserFixture : ::testing::Test
{
    juce::VT_FFT_Processor processor { 1, 0, 44100.0, 8192 };
    juce::VT_FFT_Processor otherProcessor { 1, 0 };
    // Declared after the processors, so that the analysers, which are built on them, are destroyed
    // first.
    juce::VT_FFT_Analyser analyser { processor };
    juce::VT_FFT_Analyser other { otherProcessor };

    void SetUp() override
    {
        for (auto* a : { &analyser, &other })
        {
            a->setSize (800, 400);
            a->setRange (-60.0f, 0.0f);
            a->setActive (true);
        }
        processor.setOverlapCode (1);
        // Called by hand so that the thread is already running when SetUp ends; the analysers were
        // made active beforehand.
        processor.timerCallback();
        otherProcessor.timerCallback();
        ASSERT_TRUE (processor.isThreadRunning());
    }

    // Pushes one frame and runs display frames until its spectrum arrives.
    bool feedOneFrame (int bin)
    {
        const auto n = processor.getFftSize();
        auto block = sine (n, bin, n);
        // Cuts the frame into blocks of at most 8192 samples, the last constructor value of the
        // processor. A smaller frame goes in as one block.
        for (int done = 0; done < n; done += 8192)
        {
            Buffers part (1, juce::AudioBuffer<float> (2, juce::jmin (8192, n - done)));
            for (int c = 0; c < 2; ++c)
                part[0].copyFrom (c, 0, block[0], c, done, part[0].getNumSamples());
            processor.pushAudio (part, part[0].getNumSamples());
        }

        for (int i = 0; i < 10000; ++i)
        {
            analyser.update();
            // Returns right after the update that delivered the spectrum, so the caller starts
            // with no misses counted. After 10000 tries the frame is given up and the test fails
            // instead of hanging.
            if (peakOf (analyser.getSpectra()[0]) > 0.0f)
                return true;
            processor.wait (1);
        }
        return false;
    }
};

TEST_F (RunningAnalyserFixture, ShapesFallToTheFloorOnTheEleventhMissCountedPerAnalyser)
{
    analyser.setFftSizeIndex (7);
    ASSERT_TRUE (feedOneFrame (64));
    EXPECT_NEAR (analyser.levelOf (analyser.getSpectra()[0].getSample (0, 64), 64, 0), 0.0f, 0.5f)
        << "a bin-centred full-scale sine reads 0 dB";

    // Another analyser, never fed, misses every frame in between: it must not
    // count towards this one's misses.
    for (int miss = 1; miss <= 10; ++miss)
    {
        analyser.update();
        other.update();
        ASSERT_GT (peakOf (analyser.getSpectra()[0]), 0.0f) << "shapes stay at miss " << miss;
    }

    // Ten misses were spent in the loop. If the updates of the other analyser counted as well, the
    // shapes would have dropped about halfway through it.
    analyser.update();
    EXPECT_EQ (peakOf (analyser.getSpectra()[0]), 0.0f) << "the eleventh miss puts the shapes on the floor";
    const auto bounds = analyser.getCurve (0).getBounds();
    EXPECT_NEAR (bounds.getY(), 400.0f, 0.5f) << "curve top on the floor";
}

TEST_F (RunningAnalyserFixture, SampleRateBelowRoundingKeepsTheSpectra)
{
    analyser.setFftSizeIndex (7);
    ASSERT_TRUE (feedOneFrame (64));

    // 44100.4 rounds to the 44100 the processor was built with, so nothing is reset. The real
    // change to 48000 must empty the spectra, since their bins now mean other frequencies.
    analyser.setSampleRate (44100.4f);
    EXPECT_GT (peakOf (analyser.getSpectra()[0]), 0.0f);
    analyser.setSampleRate (48000.0f);
    EXPECT_EQ (peakOf (analyser.getSpectra()[0]), 0.0f);
}

TEST_F (RunningAnalyserFixture, LargestFrameAndNoAllocationAfterTheFirst)
{
    for (int style : { 0, 1 })
    {
        analyser.setStyle (style);
        analyser.setNumBars (64);
        analyser.setSize (800, 400);
        analyser.setFftSizeIndex (13);
        ASSERT_TRUE (feedOneFrame (64)) << "style " << style;

        // Created after the first frame, which may still allocate. Five updates stay below the
        // eleven misses that drop the shapes, so they run with the last spectrum in place.
        ScopedAllocationCounter counter;
        for (int i = 0; i < 5; ++i)
            analyser.update();
        EXPECT_EQ (counter.getCount(), 0u) << "style " << style;
    }
}
} // namespace
