/*
 * Checks a chart view made of two stacked layers, an analyser behind a panel, and how values in
 * the store drive them. Tests write non-automatable values through setNa or change the view's own
 * visibility, then read back flags, rendered pixels or attachment counts. While the view lives,
 * the processor's analysis engine points at its chart builder; destroying the view must clear that
 * pointer and detach it from the frame ticks.
 */
#include "plugin/chart/KvqqChartView.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "support/ImageProbe.h"
#include "support/ProcessorFixture.h"
#include "library/widgets/VtFrameTicks.h"

namespace
{
struct ChartViewTest : ProcessorFixture
{
    juce::VtManualFrameTicks ticks;
    std::unique_ptr<KvqqChartView> view;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        view = std::make_unique<KvqqChartView> (*processor, store());
        view->setBounds (0, 0, 1200, 300);
    }

    void TearDown() override
    {
        // The view was built on the processor and the store, so it goes before the base fixture's
        // teardown runs.
        view.reset();
        ProcessorFixture::TearDown();
    }

    void setNa (int index, juce::var v) { store().setNonAutomatableValue (nullptr, index, v); }
};
} // namespace

TEST_F (ChartViewTest, LayersFillTheViewAnalyserBehindPanel)
{
    ASSERT_EQ (view->getNumChildComponents(), 2);
    EXPECT_EQ (view->getChildComponent (0), &view->getAnalyserView());
    EXPECT_EQ (view->getChildComponent (1), &view->getPanel());
    EXPECT_EQ (view->getAnalyserView().getBounds(), view->getLocalBounds());
    EXPECT_EQ (view->getPanel().getBounds(), view->getLocalBounds());
    EXPECT_EQ (view->getPanel().getRoot().getFreqRange(), juce::Range<float> (10.0f, 35000.0f));
    EXPECT_EQ (view->getPanel().getRoot().getDbRange(), juce::Range<float> (-20.0f, 20.0f));
    EXPECT_EQ (processor->getAnalysisEngine().getChartBuilder(), &view->getAnalyserView().getChartBuilder());
}

TEST_F (ChartViewTest, ThePanelShowsWithTheViewAndTheAnalyserWithItsSwitch)
{
    EXPECT_FALSE (view->getPanel().isVisible());
    view->setVisible (true);
    EXPECT_TRUE (view->getPanel().isVisible());
    view->setVisible (false);
    EXPECT_FALSE (view->getPanel().isVisible());

    EXPECT_FALSE (view->getAnalyserView().isVisible());
    // The view itself is hidden at this point. isVisible reports a component's own flag and not
    // its parents', so the analyser can still turn true.
    setNa (ANALYSER_ON_OFF, true);
    EXPECT_TRUE (view->getAnalyserView().isVisible());
    EXPECT_TRUE (view->getAnalyserView().isPullingFrames());
    setNa (ANALYSER_ON_OFF, false);
    EXPECT_FALSE (view->getAnalyserView().isVisible());
    EXPECT_FALSE (view->getAnalyserView().isPullingFrames());
}

TEST_F (ChartViewTest, TheCursorReadoutIsDrawnOverTheChartWhileTheMouseIsOnIt)
{
    view->setVisible (true);
    setNa (ANALYSER_ON_OFF, true);
    const auto at = juce::Point<float> (600.0f, 150.0f);
    setNa (CHART_CURSOR_XY_COORD, juce::Array<juce::var> { (double) at.x, (double) at.y });

    auto paint = [this] { return view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f); };
    // The analyser is on and the cursor position is already stored before this first snapshot, so
    // the mouse flag is the one value that differs between the two images.
    const auto without = paint();
    setNa (MOUSE_OVER_CHART, true);
    const auto with = paint();

    EXPECT_NE (ImageProbe::firstDifference (without, with), "");
    EXPECT_EQ (view->getAnalyserView().ruler.isCursorVisible(), true);
    setNa (ANALYSER_ON_OFF, false);
}

TEST_F (ChartViewTest, DestroyingTheViewWhileTheAnalyserRunsDetachesEverything)
{
    setNa (ANALYSER_ON_OFF, true);
    setNa (IS_CONNECTED, true);
    view->setVisible (true); // the curves start a fade
    ticks.advanceAndFrame (16.0);
    // Several attachments must exist first, or the zero count after the reset would prove nothing.
    ASSERT_GT (ticks.getNumAttachments(), 1);
    view.reset();

    EXPECT_EQ (ticks.getNumAttachments(), 0);
    EXPECT_EQ (processor->getAnalysisEngine().getChartBuilder(), nullptr);
    setNa (ANALYSER_ON_OFF, false);
    setNa (IS_CONNECTED, false);
}
