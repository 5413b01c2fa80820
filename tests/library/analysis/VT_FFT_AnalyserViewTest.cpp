/*
 * Checks the analyser view mainly by recording what it does. Subclasses of the analyser and the
 * grid add a word to one shared log when they are sized, painted, stepped or reset, and a subclass
 * of the view keeps the tick callback so that a test can fire it by hand. A test acts on the view,
 * takes the log and compares it with an exact sequence, so the order of the calls counts as much
 * as the calls. Other tests read values and painted pixels directly.
 */
#include "support/TestPrinters.h"
#include "library/analysis/VT_FFT_AnalyserView.h"
#include <gtest/gtest.h>

namespace
{
using Log = std::vector<std::string>;

// Painting and stepping only log and do not reach the base class, so the recording analyser leaves
// no pixels. The reset does go on to the base class, so the real state is cleared too.
struct RecordingAnalyser : juce::VT_FFT_Analyser
{
    Log& log;
    RecordingAnalyser (juce::VT_FFT_Processor& p, Log& l) : VT_FFT_Analyser (p), log (l) {}
    void paint (juce::Graphics&) override { log.push_back ("analyser"); }
    void spectraUpdated (int, const BufferList&) override { log.push_back ("step"); }
    void layoutChanged() override { log.push_back ("analyser size"); }
    void reset() override
    {
        log.push_back ("reset");
        VT_FFT_Analyser::reset();
    }
};

struct RecordingGrid : juce::VT_FFT_AnalyserGrid
{
    Log& log;
    explicit RecordingGrid (Log& l) : log (l) {}
    void setSize (int w, int h) override
    {
        log.push_back ("grid size");
        VT_FFT_AnalyserGrid::setSize (w, h);
    }
    void paint (juce::Graphics&, int layer) override { log.push_back ("grid " + std::to_string (layer)); }
};

// Ticks by hand instead of the vertical blank; the edge fade is logged.
struct HandTickView : juce::VT_FFT_AnalyserView
{
    Log& log;
    std::function<void()> tickStep;

    // The helpers take the parameter l because the member log is not yet bound while the base
    // class is being constructed. The view, its analyser and its grid thus write to one log.
    HandTickView (juce::VT_FFT_Processor& p, Log& l)
        : VT_FFT_AnalyserView (p, 2, std::make_unique<RecordingAnalyser> (p, l), std::make_unique<RecordingGrid> (l)), log (l) {}
    // Must happen here: once the base destructor runs, a virtual call no longer reaches this
    // override and tickStep is already gone.
    ~HandTickView() override { detachTicks(); }

    void attachTicks (std::function<void()> step) override
    {
        tickStep = std::move (step);
        log.push_back ("attach");
    }
    void detachTicks() override { tickStep = nullptr; }
    void paintEdgeFade (juce::Graphics&) override { log.push_back ("fade"); }
    void tick()
    {
        if (tickStep) tickStep();
    }
};

// The view refers to both the processor and the log, so it is declared last and destroyed first.
struct ViewFixture : ::testing::Test
{
    juce::VT_FFT_Processor processor { 2, 2 };
    Log log;
    HandTickView view { processor, log };

    // Hands over the entries since the last call and empties the log, so each comparison covers
    // one action.
    Log take()
    {
        auto l = log;
        log.clear();
        return l;
    }
};

TEST_F (ViewFixture, LayoutsSizeAndPaintTheirLayersInOrder)
{
    struct Case
    {
        int layout;
        Log sized;
        Log painted;
    };
    const Case cases[] {
        // clang-format off
        { 0,  { "analyser size" },                            { "analyser" } },
        { 1,  { "grid size", "analyser size" },               { "grid 2", "analyser" } },
        { 2,  { "grid size", "analyser size" },               { "grid 1", "analyser", "fade", "grid 0" } },
        { 3,  { "grid size", "analyser size" },               { "analyser", "grid 2" } },
        { 4,  { "grid size", "analyser size" },               { "analyser", "grid 1", "fade", "grid 0" } },
        { 5,  { "analyser size" },                            { "analyser", "fade" } },
        { 6,  { "grid size", "analyser size" },               { "analyser", "grid 0" } },
        { 7,  { "analyser size" },                            {} },
        { -1, { "analyser size" },                            {} },
        // clang-format on
    };

    for (auto& c : cases)
    {
        view.setLayout (c.layout);
        // A width of 300 could be left from an earlier case, so the fade is zeroed to show whether
        // this layout sizes it.
        view.getEdgeFade().setSize (0, 0);
        take();
        // The height differs from case to case (122 for layout 0, 129 for 7, 121 for -1), because
        // a juce::Component calls resized() only when its size really changes.
        view.setSize (300, 120 + c.layout + 2);
        EXPECT_EQ (take(), c.sized) << "layout " << c.layout;

        const bool sizesFade = c.layout == 2 || c.layout == 4 || c.layout == 5;
        EXPECT_EQ (view.getEdgeFade().width, sizesFade ? 300 : 0) << "layout " << c.layout;

        juce::Image image (juce::Image::RGB, 300, 120 + c.layout + 2, true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        EXPECT_EQ (take(), c.painted) << "layout " << c.layout;
        // The recording layers draw nothing, so this pixel shows the view's own background.
        EXPECT_EQ (image.getPixelAt (150, 60), juce::Colour (0xff12161b)) << "background, layout " << c.layout;
    }
}

TEST_F (ViewFixture, ShowingResetsBeforeTheFirstStepAndHidingStopsTheSteps)
{
    view.setSize (300, 120);
    take();

    // The reset has to come ahead of the attach, or a first tick could step with state from before
    // the view was hidden.
    view.setVisible (true);
    EXPECT_EQ (take(), (Log { "reset", "attach" }));
    EXPECT_TRUE (view.isOpaque());
    view.tick();
    view.tick();
    EXPECT_EQ (take(), (Log { "step", "step" }));

    view.setVisible (false);
    EXPECT_FALSE (view.isAttached());
    view.tick();
    EXPECT_EQ (take(), Log {}) << "no step once hidden";

    view.setVisible (true);
    view.tick();
    EXPECT_EQ (take(), (Log { "reset", "attach", "step" })) << "shown again: reset first";
}

TEST_F (ViewFixture, OnVBlankIsChosenAtAttachTime)
{
    int custom = 0;
    view.onVBlank = [&] { ++custom; };
    view.setVisible (true);
    take();
    view.tick();
    EXPECT_EQ (custom, 1);
    EXPECT_EQ (take(), Log {}) << "the default step does not run";

    // Clearing the callback leaves the attached step in place: an empty log here means the default
    // step has not come back.
    view.onVBlank = nullptr;
    view.tick();
    EXPECT_EQ (take(), Log {}) << "still the custom step until attached again";

    // Hiding and showing attaches again; onVBlank is now empty, so the default step is chosen and
    // logs one step.
    view.setVisible (false);
    view.setVisible (true);
    take();
    view.tick();
    EXPECT_EQ (take(), (Log { "step" }));
}

TEST_F (ViewFixture, ChannelsModeSetsGroupVisibility)
{
    struct Case
    {
        int mode;
        bool g0, g1;
    };
    // Mode 0 shows the first group, 1 the second and 2 both; a value outside 0 to 2 hides both
    // instead of keeping the last choice.
    for (auto c : { Case { 0, true, false }, Case { 1, false, true }, Case { 2, true, true },
                    Case { 3, false, false }, Case { -1, false, false } })
    {
        view.setChannels (c.mode);
        EXPECT_EQ (view.getAnalyser().isGroupVisible (0), c.g0) << "mode " << c.mode;
        EXPECT_EQ (view.getAnalyser().isGroupVisible (1), c.g1) << "mode " << c.mode;
    }
}

TEST (OlderAnalyserViewOneGroup, ModeOneHidesTheOnlyGroup)
{
    juce::VT_FFT_Processor processor (1, 0);
    juce::VT_FFT_AnalyserView view (processor);
    // Mode 2 first makes the group visible, so the hidden state below is the work of mode 1, which
    // asks for a second group that this engine does not have.
    view.setChannels (2);
    view.setChannels (1);
    EXPECT_FALSE (view.getAnalyser().isGroupVisible (0));
    EXPECT_EQ (view.getAnalyser().getNumGroups(), 1);
}

TEST_F (ViewFixture, DepthMovesGridAndAnalyserTogether)
{
    const auto maximum = view.getGrid().getMaximum();
    // The sign is dropped: -30 puts the minimum 30 dB below the maximum, and the maximum stays
    // where it was.
    view.setDepth (-30.0f);
    EXPECT_EQ (view.getGrid().getMinimum(), maximum - 30.0f);
    EXPECT_EQ (view.getGrid().getStep(), 5);
    EXPECT_EQ (view.getAnalyser().getMinDb(), maximum - 30.0f);
    EXPECT_EQ (view.getAnalyser().getMaxDb(), maximum);

    struct Case
    {
        float depth;
        int step;
    };
    // The line step changes exactly at 40 and 100: 39.9 still gives 5, 40 and 99.9 give 10, and
    // 100 gives 20.
    for (auto c : { Case { 39.9f, 5 }, Case { 40.0f, 10 }, Case { 99.9f, 10 }, Case { 100.0f, 20 } })
    {
        view.setDepth (c.depth);
        EXPECT_EQ (view.getGrid().getStep(), c.step) << "depth " << c.depth;
        EXPECT_EQ (view.getGrid().getRange(), c.depth) << "depth " << c.depth;
    }

    // The last good depth was 100, so a refused value must leave both parts there. NaN compares
    // false with any bound, so clamping by comparison alone may not catch it.
    for (auto bad : { 0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        view.setDepth (bad);
        EXPECT_EQ (view.getGrid().getRange(), 100.0f) << "depth " << bad << " is ignored by the grid";
        EXPECT_EQ (view.getAnalyser().getMinDb(), maximum - 100.0f) << "and by the analyser";
    }

    // Finite values that are too large are clamped, not ignored, and -1.0e9 loses its sign as
    // above.
    for (auto deep : { 251.0f, -1.0e9f, std::numeric_limits<float>::max() })
    {
        view.setDepth (deep);
        EXPECT_EQ (view.getGrid().getRange(), juce::VT_FFT_AnalyserView::maxDepth) << "depth " << deep;
        EXPECT_EQ (view.getAnalyser().getMinDb(), maximum - juce::VT_FFT_AnalyserView::maxDepth) << "depth " << deep;
    }
}

// Level ranges whose float walk would never end (the step stops changing a level
// of about 2^29 dB) or would draw millions of lines: each paint returns, having
// drawn the lines of the range's low end at most up to the cap.
TEST (OlderAnalyserGrid, HugeRangesPaintABoundedNumberOfLines)
{
    struct Case
    {
        float minimum, maximum;
    };
    // Near 1.0e9 neighbouring floats are 64 apart, so adding a step below 32 gives the same level
    // back. In the last case the span itself, 6.0e38, is beyond the largest float (about 3.4e38)
    // and becomes infinite when computed in float.
    for (auto c : { Case { -1.0e9f, 6.0f }, Case { 6.0e8f, 1.0e9f }, Case { -3.0e38f, 3.0e38f } })
    {
        struct CountingGraphics : juce::LowLevelGraphicsSoftwareRenderer
        {
            using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
            void fillRect (const juce::Rectangle<float>& r) override
            {
                ++rects;
                LowLevelGraphicsSoftwareRenderer::fillRect (r);
            }
            int rects = 0;
        };

        juce::VT_FFT_AnalyserGrid grid;
        grid.setRange (c.minimum, c.maximum);
        grid.setSize (200, 100);
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        CountingGraphics context (image);
        juce::Graphics g (context);
        grid.paint (g, 1);

        // Without this lower bound, a paint that returned early and drew nothing would pass as
        // well.
        EXPECT_GT (context.rects, 0) << "range " << c.minimum << " to " << c.maximum;
        EXPECT_LE (context.rects, juce::VT_FFT_AnalyserGrid::maxLevelLines + 3)
            << "level lines plus three frequency lines, range " << c.minimum << " to " << c.maximum;
    }
}

TEST_F (ViewFixture, OtherSettersReachTheAnalyserAndTheEngine)
{
    view.setTilt (4.5f);
    EXPECT_FLOAT_EQ (view.getAnalyser().getFloorDb(), view.getAnalyser().getMinDb() - 30.0f);
    view.setSpeed (2.0f);
    EXPECT_EQ (view.getAnalyser().getSpeed(), 1.0f);
    view.setFftSizeIndex (5);
    EXPECT_EQ (processor.getFftSize(), 256);
    view.setActive (true);
    EXPECT_TRUE (processor.isActive());
    EXPECT_TRUE (processor.isTimerRunning()) << "the engine switches on its next tick";
    // setActive() only started the timer; with it stopped, no callback can start the analysis
    // thread during teardown.
    processor.stopTimer();
}

TEST (OlderAnalyserEdgeFade, MarginsGradientsAndDisabledSides)
{
    const auto red = juce::Colours::red;
    auto render = [&] (const juce::VT_FFT_EdgeFade& fade) {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        fade.paint (g, red);
        return image;
    };

    juce::VT_FFT_EdgeFade fade;
    fade.setSize (100, 60);
    fade.left = true;
    fade.right = false;
    fade.top = false;
    fade.bottom = false;
    // Columns 0 to 9 are solid and the gradient runs from 10 to 30, which places the samples
    // below: 5 in the margin, 12 and 25 in the gradient, 50 past it.
    fade.marginLeft = 10;
    fade.fadeLeft = 20;

    auto image = render (fade);
    EXPECT_EQ (image.getPixelAt (5, 30), red) << "solid margin";
    EXPECT_GT (image.getPixelAt (12, 30).getAlpha(), image.getPixelAt (25, 30).getAlpha()) << "fading inwards";
    EXPECT_EQ (image.getPixelAt (50, 30).getAlpha(), 0) << "nothing beyond the fade";

    // Without a margin the gradient covers columns 0 to 20, so column 10 is halfway through it and
    // clearly weaker than the edge.
    fade.marginLeft = 0;
    image = render (fade);
    EXPECT_GT (image.getPixelAt (0, 30).getAlpha(), 240) << "the gradient starts at the edge";
    EXPECT_LT (image.getPixelAt (10, 30).getAlpha(), 200) << "no solid margin";

    // Right and bottom fade towards the far edge.
    fade.left = false;
    fade.right = true;
    fade.bottom = true;
    // On a width of 100 the right margin covers columns 96 to 99; on a height of 60 the bottom
    // gradient covers rows 50 to 59. Row 20 and column 30 keep each sample out of the other side's
    // fade.
    fade.marginRight = 4;
    fade.fadeRight = 10;
    fade.marginBottom = 0;
    fade.fadeBottom = 10;
    image = render (fade);
    EXPECT_EQ (image.getPixelAt (98, 20), red);
    EXPECT_EQ (image.getPixelAt (2, 20).getAlpha(), 0) << "left is off";
    EXPECT_GT (image.getPixelAt (30, 59).getAlpha(), image.getPixelAt (30, 52).getAlpha());

    fade.right = false;
    fade.bottom = false;
    image = render (fade);
    for (int x : { 0, 50, 99 })
        EXPECT_EQ (image.getPixelAt (x, 59).getAlpha(), 0) << "every side off: x " << x;
}

TEST (OlderAnalyserViewPaint, RealGridAndAnalyserPaintInsideTheView)
{
    juce::VT_FFT_Processor processor (2, 2);
    juce::VT_FFT_AnalyserView view (processor, 2);
    for (float scale : { 1.0f, 2.0f })
    {
        view.setSize (320, 160);
        juce::Image image (juce::Image::RGB, (int) (320 * scale), (int) (160 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.getAnalyser().update();
        view.paintEntireComponent (g, false);
        const auto corner = image.getPixelAt (0, 0);
        // The background is 0xff12161b; the edge fade blends over this corner, so each channel may
        // differ by up to 2.
        EXPECT_NEAR (corner.getRed(), 0x12, 2) << "the background under the edge fade, scale " << scale;
        EXPECT_NEAR (corner.getBlue(), 0x1b, 2) << "scale " << scale;
    }
}
} // namespace
