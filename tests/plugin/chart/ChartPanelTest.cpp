#include "plugin/chart/ChartPanel.h"
#include "plugin/chart/ChannelGraphNode.h"
#include "plugin/chart/ChartHandle.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/ParameterBands.h"
#include "support/ChartFixture.h"
#include "support/SyntheticMouse.h"

#include <cmath>

namespace
{
// The panel as the chart view sets it up, 1000 x 400 at scale 1, with a log of
// the mouse values it publishes.
struct ChartPanelTest : ChartFixture
{
    static constexpr int mouseValues[] { MOUSE_OVER_FILTER, MOUSE_DRAG_FILTER, MOUSE_OVER_CHART, MOUSE_OVER_PARAM, CHART_CURSOR_XY_COORD };

    std::unique_ptr<ChartPanel> panel;
    ParamsRecorder published;

    void SetUp() override
    {
        ChartFixture::SetUp();
        juce::ImageCache::releaseUnusedImages();
        panel = std::make_unique<ChartPanel> (*store);
        panel->setFreqRange (10.0f, 35000.0f);
        panel->setDbRange (-20.0f, 20.0f);
        panel->setSize (1000, 400);

        for (auto index : mouseValues)
            store->addNonAutomatableListener (&published, index, true);
    }

    void TearDown() override
    {
        for (auto index : mouseValues)
            store->removeNonAutomatableListener (&published, index);

        panel.reset();
        juce::ImageCache::releaseUnusedImages();
        ChartFixture::TearDown();
    }

    ChartHandle& handle (int band) { return *panel->findHandle (band); }
    juce::Point<float> pickPoint (int band)
    {
        auto& h = handle (band);
        return h.getBounds().getCentre() - h.getBinding().pickOffset;
    }

    void move (juce::Point<float> p) { panel->mouseMove (SyntheticMouse::at (*panel, p)); }
    void press (juce::Point<float> p) { panel->mouseDown (SyntheticMouse::press (*panel, p)); }
    void drag (juce::Point<float> down, juce::Point<float> p) { panel->mouseDrag (SyntheticMouse::dragTo (*panel, down, p)); }
    void release (juce::Point<float> p) { panel->mouseUp (SyntheticMouse::press (*panel, p)); }

    /** The mouse values written since the log was last cleared, cursor left out. */
    std::vector<int> writtenIndices (bool withCursor = false) const
    {
        std::vector<int> indices;
        for (const auto& e : published.events)
            if (withCursor || e.index != CHART_CURSOR_XY_COORD)
                indices.push_back (e.index);
        return indices;
    }

    int cursorWrites() const
    {
        int n = 0;
        for (const auto& e : published.events)
            n += e.index == CHART_CURSOR_XY_COORD ? 1 : 0;
        return n;
    }

    juce::Label* openValueEditor (int band)
    {
        auto* line = handle (band).getTextBox()->getLine (0);
        line->showEditor();
        return line;
    }
};
} // namespace

TEST_F (ChartPanelTest, HighlightMasksOfTheBands)
{
    struct Case
    {
        int band, mask;
    };

    for (auto c : { Case { 1, 0x1c00 }, Case { 2, 0xe000 }, Case { 4, 0xa }, Case { 8, 0xc }, Case { 16, 0x70 },
                    Case { 32, 0x180 }, Case { 128, 0x80000 }, Case { 0, 0x80000 }, Case { -1, 0x80000 }, Case { 12, 0x80000 } })
        EXPECT_EQ (ChartPanel::highlightMaskForBand (c.band), c.mask) << "band " << c.band;
}

TEST_F (ChartPanelTest, TheTreeIsBuiltSizedAndListening)
{
    auto* graph = panel->getChannelGraph();
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getPaintOrder().size(), 6u);
    EXPECT_EQ (panel->getRoot().getBounds(), panel->getLocalBounds());
    EXPECT_EQ (panel->getAudition().getBounds(), panel->getLocalBounds());
    EXPECT_EQ (panel->getRoot().getFreqRange(), juce::Range<float> (10.0f, 35000.0f));
    EXPECT_EQ (panel->getRoot().getDbRange(), juce::Range<float> (-20.0f, 20.0f));
    frames (20, 16.0); // the region shows only while it fades
    EXPECT_FALSE (panel->getAudition().isVisible());
    bool rootClicks = true, childClicks = true;
    panel->getRoot().getInterceptsMouseClicks (rootClicks, childClicks);
    EXPECT_FALSE (rootClicks);

    // Every handle lies on the chart.
    for (auto id : ChartPanel::bandIds)
        EXPECT_TRUE (panel->getLocalBounds().toFloat().expanded (20.0f).contains (handle (id).getBounds().getCentre())) << "band " << id;

    // A range with max below min collapses to min, and the nodes follow a new range.
    const auto before = handle (32).getBounds();
    panel->setFreqRange (20.0f, 20000.0f);
    EXPECT_NE (handle (32).getBounds(), before);
    panel->setDbRange (-10.0f, -30.0f);
    EXPECT_EQ (panel->getRoot().getDbRange(), juce::Range<float> (-10.0f, -10.0f));
}

TEST_F (ChartPanelTest, HoverPicksTheNearestHandleWithinReach)
{
    EXPECT_EQ (panel->getHoveredBand(), noBandId) << "before the first pick";

    for (auto id : ChartPanel::bandIds)
    {
        // Each band's own pick point, unless another handle lies exactly there.
        const auto p = pickPoint (id);
        auto expected = id;
        for (auto other : ChartPanel::bandIds)
            if (other < expected && handle (other).pickDistance (p) <= 0.0f)
                expected = other;

        EXPECT_EQ (panel->pickBandAt (p), expected) << "band " << id << " at " << p.toString();
    }

    // LO BOOST is picked above its marker, LO CUT below it.
    EXPECT_EQ (handle (4).getBinding().pickOffset, juce::Point<float> (0.0f, 5.0f));
    EXPECT_EQ (handle (8).getBinding().pickOffset, juce::Point<float> (0.0f, -5.0f));
}

TEST_F (ChartPanelTest, ATieGoesToTheLowerBandId)
{
    // HPF and LPF at one frequency: two handles at one place.
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 1000.0f);
    store->setAutomatableValue (nullptr, LPF_FREQUENCY, 1000.0f);
    ASSERT_EQ (handle (1).getBounds().getCentre(), handle (2).getBounds().getCentre());

    const auto p = handle (1).getBounds().getCentre() + juce::Point<float> (0.0f, 3.0f);
    ASSERT_EQ (handle (1).pickDistance (p), handle (2).pickDistance (p));
    EXPECT_EQ (panel->pickBandAt (p), 1);
}

TEST_F (ChartPanelTest, ReachEndsBelow200Pixels)
{
    // A handle with nothing else within 200 px in one axis direction.
    bool found = false;

    for (auto id : ChartPanel::bandIds)
    {
        for (auto dir : { juce::Point<float> (0, 1), juce::Point<float> (0, -1), juce::Point<float> (1, 0), juce::Point<float> (-1, 0) })
        {
            const auto at199 = pickPoint (id) + dir * 199.0f, at200 = pickPoint (id) + dir * 200.0f;

            bool alone = true;
            for (auto other : ChartPanel::bandIds)
                alone = alone && (other == id || handle (other).pickDistance (at199) > 201.0f);

            if (! alone || handle (id).pickDistance (at200) != 200.0f || handle (id).pickDistance (at199) != 199.0f)
                continue;

            found = true;
            EXPECT_EQ (panel->pickBandAt (at199), id);
            EXPECT_EQ (panel->pickBandAt (at200), noBandId);
        }
    }

    EXPECT_TRUE (found) << "no handle stands alone in this layout";
}

TEST_F (ChartPanelTest, MovesWriteTheHoverOncePerBandAndTheCursorEveryTime)
{
    const auto p = pickPoint (1);
    move (p);
    EXPECT_EQ (writtenIndices(), (std::vector<int> { MOUSE_OVER_FILTER, MOUSE_OVER_PARAM }));
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_FILTER), 1);
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_PARAM), 0x1c00);

    published.events.clear();
    move (p + juce::Point<float> (1.0f, 0.0f));
    EXPECT_EQ (writtenIndices (true), (std::vector<int> { CHART_CURSOR_XY_COORD }));
    const auto* xy = store->getNonAutomatableValue (CHART_CURSOR_XY_COORD).getArray();
    ASSERT_NE (xy, nullptr);
    ASSERT_EQ (xy->size(), 2);
    EXPECT_DOUBLE_EQ ((double) xy->getReference (0), (double) p.x + 1.0);
    EXPECT_DOUBLE_EQ ((double) xy->getReference (1), (double) p.y);

    // Entering writes the chart flag and the cursor (twice: once for the move it makes).
    published.events.clear();
    panel->mouseEnter (SyntheticMouse::at (*panel, p));
    EXPECT_EQ (writtenIndices(), (std::vector<int> { MOUSE_OVER_CHART }));
    EXPECT_EQ (cursorWrites(), 2);
    EXPECT_TRUE ((bool) store->getNonAutomatableValue (MOUSE_OVER_CHART));

    published.events.clear();
    panel->mouseExit (SyntheticMouse::at (*panel, { -5.0f, -5.0f }));
    EXPECT_EQ (writtenIndices(), (std::vector<int> { MOUSE_OVER_CHART, MOUSE_OVER_FILTER, MOUSE_OVER_PARAM }));
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_FILTER), 128);
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_PARAM), 0x80000);
    EXPECT_EQ (panel->getHoveredBand(), noBandId);
}

TEST_F (ChartPanelTest, WhileAValueIsTypedOnlyTheCursorIsPublished)
{
    move (pickPoint (16));
    panel->mouseEnter (SyntheticMouse::at (*panel, pickPoint (16)));
    auto* editing = openValueEditor (32);
    ASSERT_TRUE (panel->isValueBoxEditing());
    published.events.clear();

    move (pickPoint (1));
    panel->mouseEnter (SyntheticMouse::at (*panel, pickPoint (1)));
    drag (pickPoint (1), pickPoint (2));
    EXPECT_EQ (writtenIndices(), std::vector<int>());
    EXPECT_EQ (cursorWrites(), 3);

    panel->mouseExit (SyntheticMouse::at (*panel, { -5.0f, -5.0f }));
    press (pickPoint (1));
    panel->mouseWheelMove (SyntheticMouse::at (*panel, pickPoint (16)), SyntheticMouse::wheel (0.5f));
    EXPECT_EQ (writtenIndices(), std::vector<int>());
    EXPECT_TRUE ((bool) store->getNonAutomatableValue (MOUSE_OVER_CHART));
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_FILTER), 16);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 0);

    editing->hideEditor (true);
}

// A box closed by a click elsewhere (the host's window, the desktop, the
// editor's empty panel) while the pointer is off the chart: the leave held
// back while typing takes effect, so no readout or highlight is left drawn.
TEST_F (ChartPanelTest, ABoxClosedWithThePointerGoneEndsTheHover)
{
    struct Case
    {
        const char* name;
        bool discard;
    };
    for (auto c : { Case { "closed by a click elsewhere", true }, Case { "closed with its value taken", false } })
    {
        SCOPED_TRACE (c.name);
        move (pickPoint (32));
        panel->mouseEnter (SyntheticMouse::at (*panel, pickPoint (32)));
        ASSERT_TRUE (handle (32).getTextBox()->isVisible());
        auto* editing = openValueEditor (32);
        panel->mouseExit (SyntheticMouse::at (*panel, { -5.0f, -5.0f }));
        ASSERT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_FILTER), 32) << "held while typing";

        editing->hideEditor (c.discard);

        EXPECT_FALSE ((bool) store->getNonAutomatableValue (MOUSE_OVER_CHART));
        EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_FILTER), (int) noBandId);
        EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_OVER_PARAM), 0x80000);
        EXPECT_EQ (panel->getHoveredBand(), noBandId);
        EXPECT_FALSE (handle (32).getTextBox()->isVisible()) << "the readout is still drawn";
    }
}

TEST_F (ChartPanelTest, PressesGoToTheHoveredHandleOnly)
{
    // Empty chart space: 128, no handle touched.
    const juce::Point<float> far { -400.0f, -400.0f };
    move (far);
    ASSERT_EQ (panel->getHoveredBand(), noBandId);
    published.events.clear();
    press (far);
    release (far);
    EXPECT_EQ (writtenIndices(), (std::vector<int> { MOUSE_DRAG_FILTER }));
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_DRAG_FILTER), 128);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 0);

    // The HPF handle: its id, a drag to the right raises its frequency, the release ends it.
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    recorder.events.clear();
    const auto p = pickPoint (1);
    move (p);
    press (p);
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_DRAG_FILTER), 1);
    EXPECT_TRUE (handle (1).isDragging());
    EXPECT_GT (recorder.count (ParamsEvent::gestureBegin), 0);

    drag (p, p + juce::Point<float> (60.0f, 0.0f));
    EXPECT_GT (store->getAutomatableValue (HPF_FREQUENCY), 100.0f);
    EXPECT_NEAR (handle (1).getBounds().getCentreX(), p.x + 60.0f, 2.0f);

    release (p + juce::Point<float> (60.0f, 0.0f));
    EXPECT_FALSE (handle (1).isDragging());
    EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), recorder.count (ParamsEvent::gestureBegin));
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_DRAG_FILTER), 1) << "the last pressed band keeps its look";
}

// A press before any move and a press swallowed while a value is typed hand
// nothing to a handle, and their drags and releases do nothing either.
TEST_F (ChartPanelTest, OnlyAPressHandedOnIsDraggedOrReleased)
{
    press ({ 500.0f, 200.0f });
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_DRAG_FILTER), 128) << "no band before the first pick";
    release ({ 500.0f, 200.0f });

    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    const auto p = pickPoint (1);
    move (p);
    press (p);
    release (p);
    recorder.events.clear();

    auto* editing = openValueEditor (32);
    press (p);
    editing->hideEditor (true);
    const auto before = handle (1).getBounds();

    drag (p + juce::Point<float> (-200.0f, 0.0f), p + juce::Point<float> (100.0f, 0.0f));
    release (p + juce::Point<float> (100.0f, 0.0f));
    EXPECT_EQ (handle (1).getBounds(), before);
    EXPECT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 100.0f);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), 0) << "ended gestures it never began";
    EXPECT_FALSE (handle (1).isDragging());
}

// A double-click opens the value box between its second press and its release:
// that release still ends the press.
TEST_F (ChartPanelTest, AReleaseAfterTheValueBoxOpenedEndsThePress)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    const auto p = pickPoint (1);
    move (p);
    recorder.events.clear();
    press (p);
    auto* editing = openValueEditor (1);
    release (p);

    EXPECT_FALSE (handle (1).isDragging());
    EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), recorder.count (ParamsEvent::gestureBegin));
    editing->hideEditor (true);
}

TEST_F (ChartPanelTest, AWheelStepSwallowsTheNextDrag)
{
    const auto p = pickPoint (16);
    move (p);
    ASSERT_EQ (panel->getHoveredBand(), 16);
    press (p);
    panel->mouseWheelMove (SyntheticMouse::at (*panel, p), SyntheticMouse::wheel (0.5f));
    EXPECT_TRUE (handle (16).isWheelPending());

    const auto before = handle (16).getBounds();
    drag (p, p + juce::Point<float> (80.0f, 0.0f));
    EXPECT_EQ (handle (16).getBounds(), before);
    EXPECT_FALSE (handle (16).isWheelPending());

    drag (p, p + juce::Point<float> (80.0f, 0.0f));
    EXPECT_NE (handle (16).getBounds(), before);
    release (p);
}

// The HPF, LO BOOST and LO CUT handles on one spot (20 Hz, 0 dB): the HPF's
// box lies nearer the LO BOOST handle's pick point than its own. Pointing at
// it, double-clicking, wheeling and dragging there all act on the HPF.
TEST_F (ChartPanelTest, TheValueBoxShownIsTheBandActedOnWhereHandlesOverlap)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 20.0f);
    store->setAutomatableValue (nullptr, LO_HZ, 0.0f);
    const auto spot = handle (1).getBounds().getCentre();
    ASSERT_LT (spot.getDistanceFrom (handle (4).getBounds().getCentre()), 1.0f);

    move (spot);
    ASSERT_EQ (panel->getHoveredBand(), 1);
    auto* box = handle (1).getTextBox();
    ASSERT_TRUE (box->isVisible());
    const auto onBox = box->getLine (0)->getBounds().translated (box->getX(), box->getY()).getCentre().toFloat();
    ASSERT_LT (handle (4).pickDistance (onBox), handle (1).pickDistance (onBox));

    move (onBox);
    EXPECT_EQ (panel->getHoveredBand(), 1);
    EXPECT_TRUE (box->isVisible());
    EXPECT_FALSE (handle (4).getTextBox()->isVisible()) << "the box shown changed under the pointer";

    // As JUCE sends a double-click: after the second release.
    for (int click = 0; click < 2; ++click)
    {
        press (onBox);
        release (onBox);
    }
    panel->mouseDoubleClick (SyntheticMouse::event (*panel, onBox, SyntheticMouse::withButton ({}), onBox, false, 0, 2));
    EXPECT_TRUE (box->getLine (0)->isBeingEdited()) << "the HPF's frequency line";
    EXPECT_FALSE (handle (4).isEditingValue());
    box->getLine (0)->hideEditor (true);
    // Headless, no pointer is over the panel, so the close ended the hover;
    // the way back to the box hovers it again.
    move (spot);
    move (onBox);

    panel->mouseWheelMove (SyntheticMouse::at (*panel, onBox), SyntheticMouse::wheel (0.5f));
    EXPECT_TRUE (handle (1).isWheelPending());
    EXPECT_FALSE (handle (4).isWheelPending());

    press (onBox);
    drag (onBox, onBox + juce::Point<float> (60.0f, 0.0f));
    release (onBox + juce::Point<float> (60.0f, 0.0f));
    EXPECT_GT (store->getAutomatableValue (HPF_FREQUENCY), 20.0f);
    EXPECT_EQ (store->getAutomatableValue (LO_HZ), 0.0f);
}
