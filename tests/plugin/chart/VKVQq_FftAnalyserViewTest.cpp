#include "plugin/chart/VKVQq_FftAnalyserView.h"
#include "plugin/chart/VKVQq_FilterSpectralPlot.h"
#include "plugin/core/KVQqParamsManager.h"
#include "support/ChartFixture.h"
#include "support/FftTestDoubles.h"
#include "support/ImageProbe.h"
#include "support/RepaintCounter.h"
#include "library/widgets/VtWindowShown.h"
#include "plugin/shared/UiLook.h"

#include <cmath>
#include <limits>

using kvqtest::FftManualEngine;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

float noise (juce::int64 t, int, int)
{
    // A fixed pseudo-random full-band signal: every bin carries level.
    auto x = (juce::uint32) (t * 2654435761u + 12345u);
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return (float) (x & 0xffff) / 32768.0f - 1.0f;
}

// The analyser view on a hand-driven engine and hand-driven display frames, over
// a real product store; the engine reads the frames' clock.
struct AnalyserView : ChartFixture
{
    static constexpr int width = 1000, height = 400;
    // Past the longest time between two pictures: a display frame this long
    // after the last picture makes one, and takes the engine's frame for it.
    static constexpr double pictureDueMs = 34.0;

    FftManualEngine engine;
    std::vector<juce::AudioBuffer<float>> buffers;
    std::unique_ptr<VKVQq_FftAnalyserView> view;
    juce::int64 t = 0;

    void SetUp() override
    {
        ChartFixture::SetUp();
        engine.setClock (ticks);
        engine.prepare (48000.0, kvqtest::fftLayout ({ 2, 2 }), buffers);
        makeView();
    }

    void TearDown() override
    {
        view.reset();
        ChartFixture::TearDown();
    }

    void makeView()
    {
        view = std::make_unique<VKVQq_FftAnalyserView> (engine, *store);
        view->setSize (width, height);
    }

    void setNa (int index, juce::var v) { store->setNonAutomatableValue (nullptr, index, v); }

    // Every party acknowledges the pending settings, then the engine's timer applies them.
    void handshake()
    {
        engine.pushAudio (buffers, 0);
        ticks.advanceAndFrame (pictureDueMs);
        engine.analysisStep();
        engine.timerCallback();
    }

    void switchOn()
    {
        setNa (ANALYSER_ON_OFF, true);
        handshake();
    }

    // Audio in, every analysed hop shown in the next picture.
    void feed (int samples)
    {
        for (int done = 0; done < samples; done += 512)
        {
            kvqtest::fftPush (engine, buffers, 512, 512, t, noise);

            while (engine.analysisStep() == FftManualEngine::StepResult::processed)
                ticks.advanceAndFrame (pictureDueMs);
        }
    }

    const juce::Path& curve (int group) const { return view->getChartBuilder().getPath (group); }

    // The picture under way is finished first, as the next display frame would.
    juce::Image paintView()
    {
        view->finishPicture();
        return ImageProbe::paint (view->getWidth(), view->getHeight(), [this] (juce::Graphics& g) { view->paint (g); });
    }
};

juce::Array<juce::var> pair (double x, double y) { return { x, y }; }
}

//==============================================================================
TEST_F (AnalyserView, ResolutionSetsTheFftSize)
{
    struct Case
    {
        double stored;
        int points;
    };

    for (auto c : { Case { 8, 2048 }, Case { 6, 512 }, Case { 10, 8192 }, Case { 20, 2048 },
                    Case { -1, 2048 }, Case { notANumber, 2048 } })
    {
        setNa (ANALYSER_RESOLUTION, c.stored);
        EXPECT_EQ (engine.getFftSize(), c.points) << "resolution " << c.stored;
    }
}

TEST_F (AnalyserView, ChannelChoiceShowsTheGroups)
{
    struct Case
    {
        juce::var stored;
        bool input, output;
    };

    for (const auto& c : { Case { 0, true, false }, Case { 1, false, true }, Case { 2, true, true }, Case { 3, false, false },
                           Case { -1, false, false }, Case { notANumber, false, false }, Case { 1.0e12, false, false } })
    {
        setNa (ANALYSER_CHANNEL, c.stored);
        const auto& builder = view->getChartBuilder();
        EXPECT_EQ (builder.isGroupVisible (0), c.input) << "channel " << c.stored.toString();
        EXPECT_EQ (builder.isGroupVisible (1), c.output) << "channel " << c.stored.toString();
        EXPECT_EQ (engine.isGroupEnabled (0), c.input) << "channel " << c.stored.toString();
        EXPECT_EQ (engine.isGroupEnabled (1), c.output) << "channel " << c.stored.toString();
    }
}

// The builder learns its groups, with the engine's own visibilities, when the
// engine is prepared; an engine prepared after the view was built must still
// show the stored choice.
TEST_F (AnalyserView, GroupsThatAppearLaterTakeTheStoredChoice)
{
    view.reset();
    FftManualEngine late;
    late.setClock (ticks);
    VKVQq_FftAnalyserView lateView (late, *store);
    lateView.setSize (width, height);
    setNa (ANALYSER_CHANNEL, 0);
    setNa (ANALYSER_ON_OFF, true);
    ASSERT_EQ (lateView.getChartBuilder().getNumGroups(), 0);

    std::vector<juce::AudioBuffer<float>> lateBuffers;
    late.prepare (48000.0, kvqtest::fftLayout ({ 2, 2 }), lateBuffers);
    late.pushAudio (lateBuffers, 0);
    ticks.advanceAndFrame (16.0);
    late.analysisStep();
    late.timerCallback();
    ASSERT_EQ (lateView.getChartBuilder().getNumGroups(), 2);
    ticks.advanceAndFrame (pictureDueMs);

    EXPECT_TRUE (lateView.getChartBuilder().isGroupVisible (0));
    EXPECT_FALSE (lateView.getChartBuilder().isGroupVisible (1));
    EXPECT_FALSE (late.isGroupEnabled (1));
    setNa (ANALYSER_ON_OFF, false);
}

TEST_F (AnalyserView, ZoomSetsTheLevelScaleWithinItsRange)
{
    // Labels stand every step below 0 dB, above the floor: -60 gives "0", "-10" .. "-50".
    struct Case
    {
        double stored;
        float floor, step;
    };

    for (auto c : { Case { -60, -60, 10 }, Case { -30, -30, 5 }, Case { -120, -120, 20 }, Case { -90, -90, 10 },
                    Case { -1.0e12, -120, 20 }, Case { 0, -30, 5 }, Case { notANumber, -90, 10 }, Case { -infinity, -90, 10 } })
    {
        setNa (ANALYSER_ZOOM, c.stored);
        EXPECT_EQ (view->ruler.getLevelRange(), juce::Range<float> (c.floor, 0.0f)) << "zoom " << c.stored;
        EXPECT_FLOAT_EQ (view->ruler.getLevelStep(), c.step) << "zoom " << c.stored;

        // The labels are built in a bounded walk: the paint finishes and draws some.
        paintView();
        EXPECT_FALSE (view->ruler.getLabelsPath().isEmpty()) << "zoom " << c.stored;
    }
}

TEST_F (AnalyserView, SpeedAndSlopeOutsideTheirRangeAreHeld)
{
    const auto fallOf = [] (float speed) { return 1.0f / (((1.0f - 0.5f * std::log10 (99.0f * speed + 1.0f)) * 140.0f + 13.0f) * 16.666666f); };
    struct Case
    {
        double stored;
        float speed;
    };

    for (auto c : { Case { 0.75, 0.75f }, Case { 0, 0.0f }, Case { 1.539, 1.0f }, Case { -3, 0.0f }, Case { notANumber, 0.75f } })
    {
        setNa (ANALYSER_SPEED, c.stored);
        EXPECT_NEAR (view->getChartBuilder().getFallFactor(), fallOf (c.speed), 1.0e-7f) << "speed " << c.stored;
        EXPECT_TRUE (std::isfinite (view->getChartBuilder().getBottom())) << "speed " << c.stored;
    }

    for (auto slope : { 1.0e9, -1.0e9, notANumber })
    {
        setNa (ANALYSER_SLOPE, slope);
        EXPECT_TRUE (std::isfinite (view->getChartBuilder().getBottom())) << "slope " << slope;
        EXPECT_LE (view->getChartBuilder().getBottom(), 2.0f * height + 20.0f * 6.0f * height) << "slope " << slope;
    }
}

TEST_F (AnalyserView, AConnectedUnitGivesTheInputOnePlotUntilItIsGone)
{
    switchOn();
    EXPECT_TRUE (engine.getFilterSpectralPlot() == nullptr || engine.getFilterSpectralPlot()->isFlat != 0);

    setNa (IS_CONNECTED, true);
    auto* plot = engine.getFilterSpectralPlot();
    ASSERT_NE (plot, nullptr);
    EXPECT_NE (dynamic_cast<VKVQq_FilterSpectralPlot*> (plot), nullptr);

    setNa (IS_CONNECTED, true);
    EXPECT_EQ (engine.getFilterSpectralPlot(), plot) << "a second connection made a second plot";

    setNa (ANALYSER_ON_OFF, true);
    EXPECT_EQ (engine.getFilterSpectralPlot(), plot);

    setNa (IS_CONNECTED, false);
    ASSERT_NE (engine.getFilterSpectralPlot(), nullptr);
    EXPECT_TRUE (engine.getFilterSpectralPlot()->isFlat != 0);

    // Switching on while connected brings the plot back; switching off takes it away.
    setNa (IS_CONNECTED, true);
    setNa (ANALYSER_ON_OFF, false);
    EXPECT_TRUE (engine.getFilterSpectralPlot()->isFlat != 0);
    setNa (ANALYSER_ON_OFF, true);
    EXPECT_FALSE (engine.getFilterSpectralPlot()->isFlat != 0);
}

TEST_F (AnalyserView, SwitchingOnAttachesOnceAndResetsOnlyFromOff)
{
    EXPECT_FALSE (view->isVisible());
    EXPECT_FALSE (view->isPullingFrames());
    EXPECT_EQ (ticks.getNumAttachments(), 0);

    switchOn();
    EXPECT_TRUE (view->isVisible());
    EXPECT_TRUE (view->isOpaque());
    EXPECT_TRUE (engine.isActive());
    EXPECT_EQ (ticks.getNumAttachments(), 1);

    feed (8192);
    ASSERT_FALSE (curve (0).isEmpty());
    ASSERT_FALSE (curve (1).isEmpty());
    const auto shown = curve (0).getBounds();

    setNa (ANALYSER_ON_OFF, true);
    EXPECT_EQ (ticks.getNumAttachments(), 1);
    EXPECT_EQ (curve (0).getBounds(), shown) << "on while on reset the curves";

    setNa (ANALYSER_ON_OFF, false);
    EXPECT_FALSE (view->isVisible());
    EXPECT_EQ (ticks.getNumAttachments(), 0);
    EXPECT_FALSE (curve (0).isEmpty()) << "off alone resets nothing";

    setNa (ANALYSER_ON_OFF, true);
    EXPECT_TRUE (curve (0).isEmpty()) << "off then on did not reset the curves";
    EXPECT_EQ (ticks.getDropsInsideCallback(), 0);
}

// The engine counts its misses at every frame taken, one per picture.
TEST_F (AnalyserView, TwelvePicturesWithoutAnalysisClearTheEngineOnce)
{
    // Audio left waiting in the FIFO tells whether the engine was cleared.
    for (int misses : { 11, 12 })
    {
        SCOPED_TRACE (misses);
        switchOn();
        feed (8192);

        kvqtest::fftPush (engine, buffers, 1024, 512, t, noise);

        for (int i = 0; i < misses; ++i)
            ticks.advanceAndFrame (pictureDueMs); // past 200 ms in both cases: the count decides

        EXPECT_EQ (engine.analysisStep() == FftManualEngine::StepResult::processed, misses == 11);
        setNa (ANALYSER_ON_OFF, false);
        handshake();
    }
}

TEST_F (AnalyserView, LayoutFollowsTheScale)
{
    struct Case
    {
        double stored;
        float scale;
        int fade, solid;
    };

    for (auto c : { Case { 1, 1.0f, 80, 30 }, Case { 2, 2.0f, 160, 60 }, Case { 0.5, 0.5f, 40, 15 },
                    Case { 0, 1.0f, 80, 30 }, Case { -1, 1.0f, 80, 30 }, Case { notANumber, 1.0f, 80, 30 },
                    Case { infinity, 1.0f, 80, 30 }, Case { 3, 2.0f, 160, 60 } })
    {
        setNa (SCALE_FACTOR, c.stored);
        view->setSize (width + 1, height); // the owner re-lays the view out
        view->setSize (width, height);

        const auto& mask = view->getEdgeMask();
        EXPECT_FLOAT_EQ (view->ruler.getLabelFontHeight(), 11.27f * c.scale) << "scale " << c.stored;
        EXPECT_FLOAT_EQ (view->ruler.getCursorFontHeight(), 11.27f * c.scale) << "scale " << c.stored;
        EXPECT_FLOAT_EQ (view->ruler.getLineThickness(), 0.2254f * c.scale) << "scale " << c.stored;
        EXPECT_FLOAT_EQ (view->getOutlineThickness(), c.scale) << "scale " << c.stored;
        EXPECT_EQ (mask.fadeWidths[juce::GradientEdgeMask::bottom], c.fade) << "scale " << c.stored;
        EXPECT_EQ (mask.fadeWidths[juce::GradientEdgeMask::left], c.fade) << "scale " << c.stored;
        EXPECT_EQ (mask.solidWidths[juce::GradientEdgeMask::left], c.solid) << "scale " << c.stored;
        EXPECT_EQ (mask.solidWidths[juce::GradientEdgeMask::bottom], 0) << "scale " << c.stored;
        EXPECT_EQ (mask.width, width);
    }
}

TEST_F (AnalyserView, PaintsBackgroundEdgeBandAndGrid)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        setNa (SCALE_FACTOR, scale);
        view->setSize (juce::roundToInt (width * scale), juce::roundToInt (height * scale));
        const auto image = paintView();
        const auto s = [scale] (float v) { return juce::roundToInt (v * scale); };

        EXPECT_EQ (image.getPixelAt (s (495), s (30)), VKVQq_FftAnalyserView::backgroundColour());
        EXPECT_EQ (image.getPixelAt (s (2), s (27)), UiPalette::analyserBackground()) << "solid left band";
        EXPECT_EQ (image.getPixelAt (s (29), s (27)), UiPalette::analyserBackground()) << "solid left band";
        EXPECT_NE (image.getPixelAt (s (31), s (27)), UiPalette::analyserBackground()) << "fade starts";

        // The 0 dB gain line of the chart crosses the middle, in the grid colour.
        const auto onLine = image.getPixelAt (s (495), view->getHeight() / 2);
        EXPECT_GT (onLine.getGreen(), VKVQq_FftAnalyserView::backgroundColour().getGreen());
    }
}

TEST_F (AnalyserView, CursorFollowsTheChartValues)
{
    setNa (MOUSE_OVER_CHART, true);
    EXPECT_TRUE (view->ruler.isCursorVisible());

    setNa (CHART_CURSOR_XY_COORD, pair (120.0, 44.5));
    EXPECT_EQ (view->ruler.getCursorPosition(), juce::Point<float> (120.0f, 44.5f));

    // Anything but two finite numbers leaves the cursor where it is.
    for (const auto& bad : { juce::var (juce::Array<juce::var> { 1.0 }), juce::var (juce::Array<juce::var> { 1.0, 2.0, 3.0 }),
                             juce::var (pair (notANumber, 3.0)), juce::var (pair (3.0, infinity)), juce::var ("12"),
                             juce::var (juce::Array<juce::var> { juce::var ("1"), 2.0 }), juce::var() })
    {
        setNa (CHART_CURSOR_XY_COORD, bad);
        EXPECT_EQ (view->ruler.getCursorPosition(), juce::Point<float> (120.0f, 44.5f)) << bad.toString();
    }

    setNa (MOUSE_OVER_CHART, false);
    EXPECT_FALSE (view->ruler.isCursorVisible());
}

TEST_F (AnalyserView, ChangesFromAnotherThreadAreReadOnTheMessageThread)
{
    fromAnotherThread ([this] { setNa (ANALYSER_ZOOM, -60.0); setNa (ANALYSER_ON_OFF, true); });
    EXPECT_EQ (view->ruler.getLevelRange().getStart(), -90.0f) << "applied on the writing thread";
    EXPECT_FALSE (view->isVisible());

    ASSERT_TRUE (runMessagesUntil ([this] { return view->isVisible(); }));
    EXPECT_EQ (view->ruler.getLevelRange().getStart(), -60.0f);
    EXPECT_EQ (ticks.getNumAttachments(), 1);
}

TEST_F (AnalyserView, DestroyingTheViewLeavesTheEngineClean)
{
    switchOn();
    setNa (IS_CONNECTED, true);
    ASSERT_FALSE (engine.getFilterSpectralPlot()->isFlat != 0);
    ASSERT_NE (engine.getChartBuilder(), nullptr);

    view.reset();
    EXPECT_EQ (ticks.getNumAttachments(), 0);
    EXPECT_EQ (engine.getChartBuilder(), nullptr);
    EXPECT_TRUE (engine.getFilterSpectralPlot()->isFlat != 0);

    setNa (IS_CONNECTED, false); // no listener left behind
    setNa (ANALYSER_ON_OFF, false);
}

//==============================================================================
// The view in a window the host can hide, under a parent that counts what
// reaches the window's peer.
struct AnalyserInAWindow : AnalyserView
{
    juce::VtWindowShown::ManualProbe probe;
    RepaintCounter peer;
    juce::Component window;
    std::unique_ptr<juce::VtWindowShown> watch;

    void SetUp() override
    {
        AnalyserView::SetUp();
        peer.setBounds (0, 0, width, height);
        window.setBounds (0, 0, width, height);
        peer.addAndMakeVisible (window);
        window.addAndMakeVisible (*view);
        watch = std::make_unique<juce::VtWindowShown> (window);
    }

    void TearDown() override
    {
        watch.reset();
        window.removeAllChildren();
        AnalyserView::TearDown();
    }

    void setShown (bool shown)
    {
        probe.setShown (shown);
        watch->check();
    }

    juce::Image exposeWindow()
    {
        return ImageProbe::paint (width, height, [this] (juce::Graphics& g) { peer.paintEntireComponent (g, false); });
    }
};

TEST_F (AnalyserInAWindow, HiddenItTakesNoFramesAndPaintsNothingThenShowsTheNewestFrameAtOnce)
{
    switchOn();
    ticks.advanceAndFrame (pictureDueMs);
    const auto silent = exposeWindow();
    const auto silentCurve = curve (0).getBounds();

    setShown (false);
    const auto frames = view->getFramesTaken();
    peer.repaints = 0;
    feed (8192); // frames keep coming while the analysis runs on
    setNa (CHART_CURSOR_XY_COORD, pair (10.0, 10.0));

    EXPECT_EQ (view->getFramesTaken(), frames) << "a hidden window took frames";
    EXPECT_EQ (peer.repaints, 0) << "a hidden window asked to be painted";
    EXPECT_EQ (curve (0).getBounds(), silentCurve);

    // Shown again: the window system exposes it before the next poll or frame.
    probe.setShown (true);
    const auto shown = exposeWindow();
    EXPECT_EQ (view->getFramesTaken(), frames + 1);
    EXPECT_NE (curve (0).getBounds(), silentCurve) << "the first paint after took no frame";
    EXPECT_NE (ImageProbe::firstDifference (shown, silent), "") << "the first paint after showed the silence of before";

    // The paint's frame counts as a picture: the next display frame makes none.
    ticks.advanceAndFrame (16.0);
    EXPECT_EQ (view->getFramesTaken(), frames + 1);
    ticks.advanceAndFrame (pictureDueMs - 16.0);
    EXPECT_EQ (view->getFramesTaken(), frames + 2);
    setNa (ANALYSER_ON_OFF, false);
}

TEST_F (AnalyserView, PicturesComeAsOftenAsTheSpeedNeeds)
{
    struct Case
    {
        double speed;
        bool freeze;
        double fps;
    };

    // The fall's time constant: speed 1 about 217 ms, 0.9 about 270, 0.75 about 360.
    for (auto c : { Case { 1.0, false, 60.0 }, Case { 0.9, false, 60.0 }, Case { 0.75, false, 30.0 },
                    Case { 0.0, false, 30.0 }, Case { 1.0, true, 30.0 } })
    {
        setNa (ANALYSER_SPEED, c.speed);
        EXPECT_DOUBLE_EQ (VKVQq_FftAnalyserView::pictureIntervalMs (view->getChartBuilder().getFallFactor(), c.freeze), 1000.0 / c.fps)
            << "speed " << c.speed << (c.freeze ? " frozen" : "");
    }

    // At 100 display frames a second and 60 pictures, every other frame paints
    // and only those take the engine's frame.
    setNa (ANALYSER_SPEED, 1.0);
    switchOn();
    feed (8192);
    const auto frames = view->getFramesTaken();
    int painted = 0;
    for (int i = 0; i < 10; ++i)
    {
        kvqtest::fftPush (engine, buffers, 512, 512, t, noise);
        engine.analysisStep();
        ticks.advanceAndFrame (10.0);
        painted += view->getLastChangedArea().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ (painted, 5);
    EXPECT_EQ (view->getFramesTaken(), frames + 5);
    setNa (ANALYSER_ON_OFF, false);
}

// A paint while the next picture is being composed shows the last one whole:
// the composing thread never draws into the image painted.
TEST_F (AnalyserView, APaintWhileTheNextPictureIsComposedShowsTheLastOneWhole)
{
    setNa (ANALYSER_CHANNEL, 2);
    switchOn();
    feed (16384);
    const auto last = paintView();

    for (int i = 0; i < 8; ++i)
        kvqtest::fftPush (engine, buffers, 512, 512, t, noise);
    while (engine.analysisStep() == FftManualEngine::StepResult::processed)
        continue;
    ticks.advanceAndFrame (pictureDueMs);

    const auto during = ImageProbe::paint (width, height, [this] (juce::Graphics& g) { view->paint (g); });
    EXPECT_EQ (ImageProbe::firstDifference (during, last), "");
    EXPECT_NE (ImageProbe::firstDifference (paintView(), last), "") << "the next picture was never shown";
    setNa (ANALYSER_ON_OFF, false);
}

// The picture kept between frames against the whole view painted the way it
// used to be, layer by layer with JUCE's path fills, from the same curves.
TEST_F (AnalyserView, ThePictureLooksAsTheLayersPaintedInTurn)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        setNa (SCALE_FACTOR, scale);
        setNa (ANALYSER_CHANNEL, 2);
        view->setSize (juce::roundToInt (width * scale), juce::roundToInt (height * scale));
        switchOn();
        feed (16384);
        ticks.advanceAndFrame (pictureDueMs); // it shows the curves as they are now

        const auto picture = paintView();
        const auto reference = ImageProbe::paint (view->getWidth(), view->getHeight(), [this] (juce::Graphics& g) {
            const auto& builder = view->getChartBuilder();
            g.fillAll (VKVQq_FftAnalyserView::backgroundColour());
            view->ruler.paintGrid (g);
            g.setColour (juce::Colour (0xbf3c323cu));
            g.fillPath (builder.getPath (0));
            g.setColour (juce::Colour (0x805a505au));
            g.fillPath (builder.getPath (1));
            g.setColour (juce::Colour (0xd9969696u));
            g.strokePath (builder.getPath (1), juce::PathStrokeType (view->getOutlineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            juce::GradientEdgeMask mask = view->getEdgeMask();
            mask.paint (g, UiPalette::analyserBackground());
            view->ruler.paintLabels (g);
            view->ruler.paintExtraLayer (g);
        });

        // Within a few pixels of a curve's line the coverage is computed
        // differently and the outline's mitred tips at sharp peaks are cut to
        // its band; the fill stops at the curve's end with a straight drop
        // where the path slanted back by a pixel. Everywhere else the fades
        // and labels, blended as one layer, differ by a level or two.
        const auto& builder = view->getChartBuilder();
        const auto nearALine = [&] (int x, int y) {
            const auto& tilt = builder.getTiltTransform();
            for (int group : { 0, 1 })
            {
                const auto& path = builder.getPath (group);
                const auto end = juce::roundToInt (path.getBounds().getRight());
                if (std::abs (x - end) <= 2)
                    return true;
                const auto& points = builder.getPoints (group);
                const auto yOf = [&tilt] (juce::Point<float> p) { return tilt.mat10 * p.x + tilt.mat11 * p.y + tilt.mat12; };
                const auto reach = 3.0f + 2.0f * view->getOutlineThickness();

                for (size_t i = 0; i + 1 < points.size(); ++i)
                    if (std::abs (points[i].x - (float) x) <= 2.0f && points[i].x < (float) end && (float) y >= juce::jmin (yOf (points[i]), yOf (points[i + 1])) - reach && (float) y <= juce::jmax (yOf (points[i]), yOf (points[i + 1])) + reach)
                        return true;
            }
            return false;
        };

        int nearLines = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto a = picture.getPixelAt (x, y), b = reference.getPixelAt (x, y);
                const auto d = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));

                if (d <= 2)
                    continue;

                ASSERT_TRUE (nearALine (x, y)) << "(" << x << ", " << y << "): " << a.toDisplayString (false) << " vs " << b.toDisplayString (false);
                ++nearLines;
            }

        EXPECT_LT (nearLines, picture.getWidth() * picture.getHeight() / 100);
        setNa (ANALYSER_ON_OFF, false);
    }
}

// A host that scales the editor paints the view through a transform: the
// picture and the curves follow the display's pixels, so the repaint is a copy.
TEST_F (AnalyserView, APictureScaledByTheHostIsMadeInTheDisplaysPixels)
{
    switchOn();
    feed (8192);
    const auto scaled = ImageProbe::paint (width * 3 / 2, height * 3 / 2, [this] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (1.5f));
        view->paint (g);
    });
    EXPECT_EQ (view->getPicture().getWidth(), width * 3 / 2);
    EXPECT_EQ (view->getPicture().getHeight(), height * 3 / 2);
    const auto copied = ImageProbe::paint (width * 3 / 2, height * 3 / 2, [this] (juce::Graphics& g) { g.drawImageAt (view->getPicture().getImage(), 0, 0); });
    EXPECT_EQ (ImageProbe::firstDifference (scaled, copied), "") << "the picture was resampled";

    // The next picture's curves span the display's columns.
    ticks.advanceAndFrame (pictureDueMs);
    EXPECT_GT (curve (0).getBounds().getRight(), (float) width);
    setNa (ANALYSER_ON_OFF, false);
}
