/*
 * Opens the plugin editor on a real processor and parameter store and checks layout, scaling,
 * snapshots, hover tracking, painting and undo from the outside. Tests write the store through
 * set(), or send synthetic mouse and key input, then read component bounds, the recorded store
 * events or what a host listener heard. Size changes caused by store writes arrive on a later turn
 * of the message loop, and resizeSettles() pumps the loop until that has happened. The last group
 * runs on a fake clock, so that edits fall into separate undo steps.
 */
#include "plugin/editor/KVQqAudioProcessorEditor.h"
#include "plugin/chart/ChartHandle.h"
#include "plugin/chart/ChartTextBox.h"
#include "plugin/editor/ParameterBands.h"
#include "support/HostParameterLog.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"
#include "support/RepaintCounter.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>

using Editor = KVQqAudioProcessorEditor;

namespace
{
struct EditorFixture : ProcessorFixture
{
    std::unique_ptr<Editor> editor;
    ParamsRecorder recorder;

    // The editor goes first, while the recorder still listens and the processor and store it
    // refers to still exist. The recorder is then taken off the store, also in tests that never
    // called record().
    void TearDown() override
    {
        editor.reset();
        for (int i : { (int) SNAPSHOT })
            store().removeAutomatableListener (&recorder, i);
        for (int j : { (int) SNAPSHOT_VISIBLE, (int) MOUSE_OVER_EDITOR, (int) SCALE_FACTOR })
            store().removeNonAutomatableListener (&recorder, j);
        ProcessorFixture::TearDown();
    }

    void open() { editor = std::make_unique<Editor> (*processor, &store()); }
    // Store changes resize the editor on a later turn of the message loop.
    bool resizeSettles()
    {
        return kvqtest::pumpMessagesUntil ([&] { return ! editor->isResizePending(); });
    }
    void set (int index, juce::var v) { store().setNonAutomatableValue (nullptr, index, v); }

    // Called after open() where only the effects of an action matter, so the writes made while the
    // editor is built are not recorded.
    void record()
    {
        store().addAutomatableListener (&recorder, SNAPSHOT, true);
        for (int j : { (int) SNAPSHOT_VISIBLE, (int) MOUSE_OVER_EDITOR, (int) SCALE_FACTOR })
            store().addNonAutomatableListener (&recorder, j, true);
    }

    std::vector<juce::var> writesOf (int index) const
    {
        std::vector<juce::var> v;
        for (auto& e : recorder.events)
            if (e.kind == ParamsEvent::nonAutomatable && e.index == index)
                v.push_back (e.var);
        return v;
    }

    int litSnapshot()
    {
        for (int i = 0; i < juce::VtSnapshots::numSnapshots; ++i)
            if (editor->getSnapshotsPanel().getSnapshots().getButton (i).getToggleState())
                return i;
        return -1;
    }
};

// The store as a user leaves it, then the editor opened on it.
struct SizeCase
{
    const char* name;
    // A var, so that a case can store text as well as numbers.
    juce::var scale;
    bool snapshots, analyser;
    int analyserHeight;
    bool hints;
    // All three are in the editor's own pixels. Chart and hint bar have bounds in closed cases
    // too, since layout goes on while they are hidden.
    juce::Rectangle<int> bounds, chart, hintBar;
    int corner;
    // Half the effective scale, because the menu bar and main view are laid out 2664 wide and the
    // editor is 1332 wide at scale 1.
    float transform;
};

std::ostream& operator<< (std::ostream& os, const SizeCase& c) { return os << c.name; }

const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

// At scale 1 the heights are 222 for menu and main view, 90 for snapshots, 197, 295.5 or 394 for
// the analyser at height 0, 1 or 2, and 40 for hints. They are summed, scaled and rounded with
// halves to even: all open at 1.25 gives (222 + 90 + 394 + 40) x 1.25 = 932.5, so 932, and the
// chart starts at 312 x 1.25 = 390. With hints closed the bar still has a place, along the bottom
// edge: at 0.5 it starts at 111 - 20 = 91.
const SizeCase sizeCases[] {
    // clang-format off
    { "scale 2, all open",             2.0,  true,  true,  2, true,  { 0, 0, 2664, 1492 }, { 0, 624, 2664, 788 }, { 0, 1412, 2664, 80 }, 36, 1.0f },
    { "scale 0.5, all closed",         0.5,  false, false, 0, false, { 0, 0, 666, 111 },   { 0, 111, 666, 98 },   { 0, 91, 666, 20 },    9,  0.25f },
    { "scale 1.25, halves to even",    1.25, true,  true,  2, true,  { 0, 0, 1665, 932 },  { 0, 390, 1665, 492 }, { 0, 882, 1665, 50 },  22, 0.625f },
    { "scale 0.75, hints, height 2",   0.75, false, true,  2, true,  { 0, 0, 999, 492 },   { 0, 166, 999, 296 },  { 0, 462, 999, 30 },   14, 0.375f },
    { "scale 1, height 1",             1.0,  false, true,  1, false, { 0, 0, 1332, 518 },  { 0, 222, 1332, 296 }, { 0, 478, 1332, 40 },  18, 0.5f },
    { "analyser height 7 lays out as 0", 1.0, false, true, 7, false, { 0, 0, 1332, 419 },  { 0, 222, 1332, 197 }, { 0, 379, 1332, 40 },  18, 0.5f },
    { "analyser height -1 as 0",       1.0,  false, true, -1, false, { 0, 0, 1332, 419 },  { 0, 222, 1332, 197 }, { 0, 379, 1332, 40 },  18, 0.5f },
    { "scale 0 reads as 1",            0.0,  false, false, 0, true,  { 0, 0, 1332, 262 },  { 0, 222, 1332, 197 }, { 0, 222, 1332, 40 },  18, 0.5f },
    { "scale -1 reads as 1",           -1.0, false, false, 0, true,  { 0, 0, 1332, 262 },  { 0, 222, 1332, 197 }, { 0, 222, 1332, 40 },  18, 0.5f },
    { "scale NaN reads as 1",          nan,  false, false, 0, true,  { 0, 0, 1332, 262 },  { 0, 222, 1332, 197 }, { 0, 222, 1332, 40 },  18, 0.5f },
    { "scale inf reads as 1",          inf,  false, false, 0, true,  { 0, 0, 1332, 262 },  { 0, 222, 1332, 197 }, { 0, 222, 1332, 40 },  18, 0.5f },
    { "scale text reads as 1",         "x",  false, false, 0, true,  { 0, 0, 1332, 262 },  { 0, 222, 1332, 197 }, { 0, 222, 1332, 40 },  18, 0.5f },
    { "scale 3 reads as 2",            3.0,  false, false, 0, true,  { 0, 0, 2664, 524 },  { 0, 444, 2664, 394 }, { 0, 444, 2664, 80 },  36, 1.0f },
    // clang-format on
};

struct EditorSize : EditorFixture, ::testing::WithParamInterface<SizeCase>
{};
} // namespace

TEST_P (EditorSize, FollowsScaleAndOpenAreas)
{
    const auto& c = GetParam();
    set (SCALE_FACTOR, c.scale);
    set (SNAPSHOT_VISIBLE, c.snapshots);
    set (ANALYSER_ON_OFF, c.analyser);
    set (ANALYSER_HEIGHT, c.analyserHeight);
    set (HINTS_VISIBLE, c.hints);
    // Opened after the writes, so the constructor alone must reach the final layout; no message is
    // pumped before the checks.
    open();

    EXPECT_EQ (editor->getLocalBounds(), c.bounds);
    EXPECT_EQ (editor->getChartView().getBounds(), c.chart);
    EXPECT_EQ (editor->getHintBar().getBounds(), c.hintBar);
    EXPECT_EQ (editor->getResizeCorner().getBounds(),
               juce::Rectangle<int> (c.bounds.getWidth() - c.corner, c.bounds.getHeight() - c.corner, c.corner, c.corner));
    EXPECT_EQ (editor->getMenuBar().getTransform(), juce::AffineTransform::scale (c.transform));
    EXPECT_EQ (editor->getMainView().getTransform(), juce::AffineTransform::scale (c.transform));
    EXPECT_FLOAT_EQ (editor->getScaleFactor(), c.transform * 2.0f) << "the editor-local scale";
    EXPECT_EQ (editor->getChartView().isVisible(), c.analyser);
    EXPECT_EQ (editor->getHintBar().isVisible(), c.hints);
    EXPECT_EQ (editor->getSnapshotsPanel().isVisible(), c.snapshots);
    EXPECT_FALSE (editor->isResizable()) << "the host may not resize it";
}

INSTANTIATE_TEST_SUITE_P (Cases, EditorSize, ::testing::ValuesIn (sizeCases));

TEST_F (EditorFixture, ANewInstanceOpensAtTheDefaultSize)
{
    open();
    // The height is 222 for menu and main view plus 40 for the open hint bar. The two bounds below
    // are before their transform of 0.5: (50 + 394) / 2 = 222.
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1332, 262));
    EXPECT_EQ (editor->getMainView().getBounds(), juce::Rectangle<int> (0, 50, 2664, 394));
    EXPECT_EQ (editor->getMenuBar().getBounds(), juce::Rectangle<int> (0, 0, 2664, 50));
    EXPECT_EQ (litSnapshot(), 0);
}

TEST_F (EditorFixture, CornerScaleRangeFollowsTheDesignHeight)
{
    struct Case
    {
        bool snapshots, analyser;
        int height;
        bool hints;
        // The smallest scale is half the design height, rounded to even, over the whole-number
        // height, and at least 0.5. So 419 halves to 209.5, rounds to 210 and gives 210 / 419;
        // 517.5 halves to 258.75 and gives 259 / 517; 509 halves to 254.5 and rounds to 254, but
        // 254 / 509 is under 0.5, so 0.5 stands.
        float designHeight, minScale;
    };
    const Case cases[] {
        // clang-format off
        { false, true, 0, false, 419.0f, 210.0f / 419.0f },   // 0.501193
        { false, true, 0, true,  459.0f, 230.0f / 459.0f },   // 0.501089
        { false, true, 1, false, 517.5f, 259.0f / 517.0f },   // 0.500967
        { false, false, 0, false, 222.0f, 0.5f },
        { true, true, 0, false,  509.0f, 0.5f },             // 254.5 halves to 254
        { true, true, 2, true,   746.0f, 0.5f },
        // clang-format on
    };
    open();
    for (auto& c : cases)
    {
        set (SNAPSHOT_VISIBLE, c.snapshots);
        set (ANALYSER_ON_OFF, c.analyser);
        set (ANALYSER_HEIGHT, c.height);
        set (HINTS_VISIBLE, c.hints);
        // The message loop is not run between the writes and these reads, so the range has to be
        // current as soon as a write returns, ahead of the resize itself.
        const auto& k = editor->getResizeCorner().getConstrainer();
        EXPECT_EQ (k.getDesignHeight(), (int) c.designHeight) << "design height " << c.designHeight;
        EXPECT_FLOAT_EQ (k.getMinScale(), c.minScale) << "design height " << c.designHeight;
        EXPECT_FLOAT_EQ (k.getMaxScale(), 2.0f) << "design height " << c.designHeight;
        // The ratio keeps the fraction that getDesignHeight() drops, 517.5 rather than 517. It is
        // divided as float and then widened; a division in double would differ by more than this
        // comparison allows for heights such as 419.
        EXPECT_DOUBLE_EQ (k.getFixedAspectRatio(), (double) (1332.0f / c.designHeight));
    }
}

TEST_F (EditorFixture, DraggingTheCornerRescalesTheEditor)
{
    open();
    auto& corner = editor->getResizeCorner();
    const juce::Point<float> at { 9, 9 };
    corner.mouseDown (SyntheticMouse::press (corner, at));
    // 333 px to the right makes the width 1332 + 333 = 1665, which is 1.25 times 1332. The height
    // follows as 262 x 1.25 = 327.5, rounded to 328, and the corner as 18 x 1.25 = 22.5, rounded
    // to 22, at (1665 - 22, 328 - 22).
    corner.mouseDrag (SyntheticMouse::dragTo (corner, at, at + juce::Point<float> (333, 0)));
    corner.mouseUp (SyntheticMouse::press (corner, at));
    EXPECT_EQ ((double) store().getNonAutomatableValue (SCALE_FACTOR), 1.25);
    ASSERT_TRUE (resizeSettles());
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1665, 328));
    EXPECT_EQ (corner.getBounds(), juce::Rectangle<int> (1643, 306, 22, 22));

    set (SCALE_FACTOR, 1.0);
    set (HINTS_VISIBLE, false);
    set (ANALYSER_ON_OFF, true);
    corner.mouseDown (SyntheticMouse::press (corner, at));
    // The resize from the three writes above may still be waiting, so the width can be 1665 or
    // 1332. It does not matter: 665 and 332 are both under the smallest width, 1332 x 210 / 419,
    // which rounds to 668.
    corner.mouseDrag (SyntheticMouse::dragTo (corner, at, at - juce::Point<float> (1000, 0)));
    corner.mouseUp (SyntheticMouse::press (corner, at));
    EXPECT_FLOAT_EQ ((float) (double) store().getNonAutomatableValue (SCALE_FACTOR), 210.0f / 419.0f);
    ASSERT_TRUE (resizeSettles());
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 668, 210));

    corner.mouseDown (SyntheticMouse::press (corner, at, SyntheticMouse::ctrl));
    EXPECT_EQ ((double) store().getNonAutomatableValue (SCALE_FACTOR), 1.0);
    ASSERT_TRUE (resizeSettles());
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1332, 419));
}

// A host restores state inside its own call on the message thread; the
// editor's window must not change size inside that call.
TEST_F (EditorFixture, AStoreChangeResizesOnALaterTurnNeverInsideTheWrite)
{
    open();
    struct Case
    {
        const char* what;
        int index;
        juce::var value;
        int width, height;
    };
    // The cases add up, each starting from the state the last one left. At scale 1.5: 262 x 1.5 =
    // 393, then 90 x 1.5 = 135 more for the strip, then 549 x 1.5 = 823.5, rounded to 824, and
    // without hints 509 x 1.5 = 763.5, rounded to 764.
    const Case cases[] {
        // clang-format off
        { "scale",           SCALE_FACTOR,     1.5,  1998, 393 },
        { "snapshot strip",  SNAPSHOT_VISIBLE, true, 1998, 528 },
        { "analyser",        ANALYSER_ON_OFF,  true, 1998, 824 },
        { "hints",           HINTS_VISIBLE,    false, 1998, 764 },
        // clang-format on
    };
    for (auto& c : cases)
    {
        const auto before = editor->getBounds();
        set (c.index, c.value);
        EXPECT_EQ (editor->getBounds(), before) << c.what << ": resized inside the store write";
        ASSERT_TRUE (resizeSettles()) << c.what;
        EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.what;
    }
}

TEST_F (EditorFixture, AScaleThatKeepsTheHeightKeepsTheWidth)
{
    set (HINTS_VISIBLE, false);
    open();
    set (SCALE_FACTOR, 1.001); // 222 x 1.001 = 222.222
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1332, 222));
}

TEST_F (EditorFixture, ClickingASnapshotSelectsItInAGestureAndLightsIt)
{
    open();
    record();
    auto& button = editor->getSnapshotsPanel().getSnapshots().getButton (7);
    button.triggerClick();
    ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&] { return recorder.count (ParamsEvent::gestureEnd) > 0; }));

    using namespace ParamsEvents;
    EXPECT_EQ (recorder.events, (std::vector<ParamsEvent> { begin (SNAPSHOT), change (SNAPSHOT, 7.0f), end (SNAPSHOT) }));
    EXPECT_EQ (litSnapshot(), 7);

    struct Case
    {
        float value;
        int lit;
    };
    // Calls the handler directly with values no button can give. They are cut to a whole number
    // and held to 0 to 31: 12.9 lights 12 and 40 lights 31. Converting 1e30 or NaN to int is
    // undefined in C++, so the range has to be settled before the conversion.
    for (auto c : { Case { 40.0f, 31 }, Case { -3.0f, 0 }, Case { 12.9f, 12 }, Case { 1e30f, 31 },
                    Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        editor->automatableParamChanged (SNAPSHOT, c.value);
        EXPECT_EQ (litSnapshot(), c.lit) << "SNAPSHOT " << c.value;
    }
}

TEST_F (EditorFixture, ASnapshotHeardOffTheMessageThreadLightsLaterFromTheStore)
{
    open();
    // The editor is named as the source of this write, and 0 is still expected to be lit below, so
    // the write itself must not light 9. That leaves the call from the other thread as the cause.
    store().setAutomatableValue (editor.get(), SNAPSHOT, 9.0f);
    std::thread host ([&] { editor->automatableParamChanged (SNAPSHOT, 9.0f); });
    host.join();
    EXPECT_EQ (litSnapshot(), 0) << "no component touched off the message thread";
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return litSnapshot() == 9; })) << "lit " << litSnapshot();
}

TEST_F (EditorFixture, SnapshotLabelSlidesThePanelInAndTheEditorGrowsAtOnce)
{
    set (SCALE_FACTOR, 1.5);
    open();
    record();
    EXPECT_EQ (editor->getHeight(), 393);
    const auto& firstButton = editor->getSnapshotsPanel().getSnapshots().getButton (0);
    EXPECT_FALSE (firstButton.getFace (false).isValid()) << "a strip not yet seen keeps no faces";

    editor->getMenuBar().snapshotLabel.triggerClick();
    ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&] { return ! writesOf (SNAPSHOT_VISIBLE).empty(); }));
    EXPECT_EQ (writesOf (SNAPSHOT_VISIBLE), (std::vector<juce::var> { true }));
    EXPECT_NE (editor->getSnapshotsPanel().getState(), juce::VtSnapshotsAnimated::shown)
        << "slides, so the editor's own handler (which shows at once) did not run";
    // resizeSettles() is not called: the editor must already have its full new height when the
    // write is seen, while the strip is still sliding.
    EXPECT_EQ (editor->getHeight(), 393 + 135) << "90 x scale";
    // The main view's position is in its own untransformed units, 2664 across, so 90 becomes 180
    // whatever the scale. The chart is in editor pixels: (222 + 90) x 1.5 = 468.
    EXPECT_EQ (editor->getMainView().getY(), 50 + 180);
    EXPECT_EQ (editor->getChartView().getY(), 468);
    EXPECT_TRUE (firstButton.getFace (false).isValid()) << "rendered as the strip comes in";
}

TEST_F (EditorFixture, MouseOverEditorFallsOncePerRealExit)
{
    open();
    record();
    editor->setVisible (true);
    auto& knob = editor->getMainView().gainKnob;
    auto& bar = editor->getMenuBar();

    // The knob and the bar are children, so moving between them gives exits that still lie inside
    // the editor; those must write nothing, and repeated enters must not write true again. (-2,
    // 100) is the first point outside. (5, 400) is outside too, below the height of 262, but the
    // flag is already false then.
    editor->mouseEnter (SyntheticMouse::at (knob, { 5, 5 }));
    editor->mouseExit (SyntheticMouse::at (knob, { 5, 5 }));
    editor->mouseEnter (SyntheticMouse::at (bar, { 5, 5 }));
    editor->mouseEnter (SyntheticMouse::at (bar, { 6, 6 }));
    editor->mouseExit (SyntheticMouse::at (*editor, { -2, 100 }));
    editor->mouseExit (SyntheticMouse::at (*editor, { 5, 400 }));

    EXPECT_EQ (writesOf (MOUSE_OVER_EDITOR), (std::vector<juce::var> { true, false }));

    editor.reset();
    EXPECT_FALSE ((bool) store().getNonAutomatableValue (MOUSE_OVER_EDITOR));
}

// A value box is modal: the editor hears an exit with the pointer still on
// it when the box opens, then nothing until it closes, the pointer's leaving
// included. The chart's handles and curves show while the pointer is over the
// editor, so they must go with a pointer that left while the box was open,
// and stay with one that did not.
TEST_F (EditorFixture, APointerThatLeftWhileABoxWasOpenIsGoneOnceTheBoxCloses)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "the pointer needs a display";

    struct Case
    {
        const char* name;
        bool pointerLeaves;
    };
    for (auto c : { Case { "left while the box was open", true }, Case { "stayed on the chart", false } })
    {
        SCOPED_TRACE (c.name);
        set (ANALYSER_ON_OFF, true);
        open();
        editor->setTopLeftPosition (200, 200);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        auto& chart = editor->getChartView();
        ASSERT_TRUE (chart.isVisible());

        double clock = 0.0;
        // The exits a modal sends are placed where the real pointer is: it
        // goes where the events say.
        const auto pointerAt = [&] (juce::Point<float> p) {
            // Moves the real pointer and sends the peer a matching event. The editor is itself the
            // desktop window, so its local coordinates serve as the peer's. The time grows by 100
            // with each event, so no two events share a time.
            juce::Desktop::setMousePosition (editor->localPointToGlobal (p).roundToInt());
            editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, {}, juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation, (juce::int64) (clock += 100.0));
        };
        pointerAt (editor->getLocalPoint (&chart, chart.getLocalBounds().getCentre()).toFloat());
        ASSERT_TRUE ((bool) store().getNonAutomatableValue (MOUSE_OVER_EDITOR));

        auto* box = chart.getPanel().findHandle (bandIdForParameter (HPF_FREQUENCY))->getTextBox()->getLine (0);
        // Posts a callback and pumps until it has run; messages posted earlier come before it, so
        // they have been handled by then.
        const auto turnTheLoop = [&] {
            bool turned = false;
            juce::MessageManager::callAsync ([&] { turned = true; });
            return kvqtest::pumpMessagesUntil ([&] { return turned; });
        };
        box->showEditor();
        ASSERT_TRUE (box->isCurrentlyModal());
        ASSERT_TRUE (turnTheLoop()) << "a user types for a while";
        if (c.pointerLeaves)
            pointerAt ({ -40.0f, -40.0f });
        EXPECT_TRUE ((bool) store().getNonAutomatableValue (MOUSE_OVER_EDITOR)) << "held while the box is open";

        // Passing true discards the text, so closing edits no parameter. The hover flag is checked
        // only after another turn of the loop, since the correction may be posted rather than made
        // inside this call.
        box->hideEditor (true);
        ASSERT_TRUE (turnTheLoop());

        EXPECT_EQ ((bool) store().getNonAutomatableValue (MOUSE_OVER_EDITOR), ! c.pointerLeaves);

        // Puts the pointer outside before the editor goes, so the next case starts with a fresh
        // enter.
        pointerAt ({ -40.0f, -40.0f });
        editor.reset();
    }
}

TEST_F (EditorFixture, TellsTheHostWhichParameterAComponentControls)
{
    open();
    auto& view = editor->getMainView();
    EXPECT_EQ (editor->getControlParameterIndex (view.gainKnob), (int) GAIN);
    EXPECT_EQ (editor->getControlParameterIndex (view.loBoostKnob), (int) LO_BOOST);
    EXPECT_EQ (editor->getControlParameterIndex (editor->getSnapshotsPanel().getSnapshots().getButton (3)), (int) SNAPSHOT);
    EXPECT_EQ (editor->getControlParameterIndex (editor->getSnapshotsPanel()), (int) SNAPSHOT);
    EXPECT_EQ (editor->getControlParameterIndex (editor->getChartView()), -1);
    EXPECT_EQ (editor->getControlParameterIndex (editor->getHintBar()), -1);
}

TEST_F (EditorFixture, PaintsBlackWithALineOverTheChart)
{
    set (ANALYSER_ON_OFF, true);
    set (HINTS_VISIBLE, false);
    open();
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The chart starts at y = 222, so the rows read are 221 and 220. Half of 0x40 in each is about
    // 32, and the two add up to 64; the tolerance of 12 absorbs rounding in the blend.
    const auto lineY = editor->getChartView().getY() - 1;
    // A 1 px line on a whole y covers two half rows.
    const auto grey = image.getPixelAt (600, lineY).getRed() + image.getPixelAt (600, lineY - 1).getRed();
    EXPECT_NEAR (grey, 0x40, 12) << "white at alpha 0x40 over black, split over two rows";
    EXPECT_NE (image.getPixelAt (600, lineY + 50).getARGB(), 0xff000000u) << "the chart paints its area";
}

TEST (EditorFormats, AaxSwapsTheResetAndFineModifiers)
{
    ProcessorTestHome home;
    // The type is a static setting that a processor picks up while it is constructed, so it is set
    // just before and put back just after; otherwise later processors made here would also count
    // as AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    auto processor = ProcessorFixture::makeProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    {
        Editor editor (*processor, &processor->getProductParams());
        // Ctrl changes its role: under AAX it means fine and alt means reset, while the second
        // processor, made with the type undefined, has ctrl for reset and shift for fine.
        EXPECT_EQ (editor.getResetModifiers(), (int) juce::ModifierKeys::altModifier);
        EXPECT_EQ (editor.getFineModifiers(), (int) juce::ModifierKeys::ctrlModifier);
        EXPECT_EQ (editor.getMenuBar().getSettingsWindows().getResetModifiers(), (int) juce::ModifierKeys::altModifier);
    }
    auto vst3 = ProcessorFixture::makeProcessor();
    Editor editor (*vst3, &vst3->getProductParams());
    EXPECT_EQ (editor.getResetModifiers(), (int) juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (editor.getFineModifiers(), (int) juce::ModifierKeys::shiftModifier);
}

TEST_F (EditorFixture, WritesScreenshotsWhenAsked)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("KVQ_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "KVQ_SCREENSHOT_DIR not set";

    auto write = [&] (const juce::String& name) {
        const auto file = juce::File (folder).getChildFile (name);
        file.getParentDirectory().createDirectory();
        // FileOutputStream appends to a file that exists, so an image from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), out);
    };

    open();
    write ("editor-scale-1.png");
    for (double scale : { 2.0, 0.5, 1.5, 1.0 })
    {
        set (SCALE_FACTOR, scale);
        ASSERT_TRUE (resizeSettles()) << "scale " << scale;
        if (scale != 1.0)
            write ("editor-scale-" + juce::String (scale) + ".png");
    }
    set (SNAPSHOT_VISIBLE, true);
    set (ANALYSER_ON_OFF, true);
    set (ANALYSER_HEIGHT, 1);
    set (AUTOMATABLE_PARAM_ID, (int) HI_BOOST);
    for (auto [index, value] : { std::pair<int, float> { LO_BOOST, 6.0f }, { LO_CUT, 3.0f }, { HI_BOOST, 7.0f }, { HI_CUT, 4.0f }, { HPF_ENGAGE, 1.0f }, { LPF_ENGAGE, 1.0f } })
        edit (*processor, index, value);
    write ("editor-busy.png");
}

// The host hides the window and keeps the editor: the analyser, the fades, the
// meters and the knobs go on hearing of changes but nothing takes a frame or
// asks the window to be painted until it is shown again.
TEST_F (EditorFixture, AHiddenWindowTakesNoFramesAndRepaintsNothing)
{
    // Both are created before open(), so the editor is built with frames driven by hand and a
    // window visibility set by hand.
    juce::VtManualFrameTicks ticks;
    juce::VtWindowShown::ManualProbe probe;
    set (ANALYSER_ON_OFF, true);
    open();
    RepaintCounter peer;
    peer.setBounds (editor->getBounds());
    peer.addAndMakeVisible (*editor);
    auto& analyser = editor->getChartView().getAnalyserView();
    ticks.advanceAndFrame (16.0);
    const auto frames = analyser.getFramesTaken();
    // Proves the analyser was running; without it the equal counts further down would also hold
    // for an analyser that never took a frame.
    ASSERT_GT (frames, 0);

    probe.setShown (false);
    editor->getWindowShown().check();
    // Counting starts after the window is known to be hidden, so repaints from opening or from
    // hiding itself do not matter.
    peer.repaints = 0;
    set (MOUSE_OVER_EDITOR, true); // starts the chart's fades
    set (HARDWARE_IN_LEVEL_L, -3.0);
    store().setAutomatableValue (nullptr, LO_BOOST, 7.0f);
    for (int i = 0; i < 20; ++i)
        ticks.advanceAndFrame (16.0);

    EXPECT_EQ (analyser.getFramesTaken(), frames);
    EXPECT_EQ (peer.repaints, 0);
    EXPECT_TRUE (editor->getChartView().getPanel().getRoot().isFading()) << "the fade ran on while hidden";

    probe.setShown (true);
    editor->getWindowShown().check();
    ticks.advanceAndFrame (16.0);
    // Exactly one more: the 20 frames passed while hidden are not made up for.
    EXPECT_EQ (analyser.getFramesTaken(), frames + 1);
    EXPECT_GT (peer.repaints, 0);

    set (ANALYSER_ON_OFF, false);
    peer.removeChildComponent (editor.get());
    editor.reset(); // before the frames it was given
}

//==============================================================================
// What one user action changes in the editor is an undo step of its own, and
// the host hears it inside one begin and end, as it hears a drag. Each case
// comes long after GAIN was typed into its knob's box: one Undo takes back the
// case's change alone, the next one GAIN.
namespace
{
struct OneActionEdits : EditorFixture
{
    HostParameterLog host;
    FakeClock clock;

    void SetUp() override
    {
        EditorFixture::SetUp();
        store().setClock (clock); // starts the store afresh on it
        for (auto* p : processor->getParameters())
            p->addListener (&host);
        open();
        settle (*processor);
    }

    void TearDown() override
    {
        for (auto* p : processor->getParameters())
            p->removeListener (&host);
        EditorFixture::TearDown();
    }

    // Searches depth first, the component itself before its children, and the first match wins;
    // nullptr means no match in the whole tree. Callers that pass a lambda name Wanted, since it
    // cannot be deduced from a lambda through std::function.
    template <typename Wanted>
    static Wanted* find (juce::Component& c, const std::function<bool (Wanted&)>& matches)
    {
        if (auto* w = dynamic_cast<Wanted*> (&c); w != nullptr && matches (*w))
            return w;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child, matches))
                return found;
        return nullptr;
    }

    // What Return does in an open box.
    static void type (juce::Label& box, const juce::String& text)
    {
        box.showEditor();
        ASSERT_NE (box.getCurrentTextEditor(), nullptr);
        // Set without a notification, so the edit is made once, by hideEditor (false), which takes
        // over the text instead of discarding it.
        box.getCurrentTextEditor()->setText (text, false);
        box.hideEditor (false);
    }

    bool undo()
    {
        settle (*processor);
        juce::VtCommand command { juce::Identifier ("undo") };
        return store().handleCommand (&command);
    }
};

struct ActionCase
{
    const char* action;
    std::function<void (OneActionEdits&)> act;
    // The whole log, in order, joined with commas. The numbers are parameter indices, so "begin
    // 10, value 10, end 10" is one gesture on HPF_FREQUENCY.
    const char* hostHears;
    std::vector<std::pair<int, float>> before; // what one Undo puts back
};

std::ostream& operator<< (std::ostream& os, const ActionCase& c) { return os << c.action; }

ChartTextBox* chartBox (OneActionEdits& t, int xParam)
{
    return OneActionEdits::find<ChartTextBox> (t.editor->getChartView(), [xParam] (ChartTextBox& b) { return b.getXParam() == xParam; });
}

// Where one action sets two parameters, both gestures open before either value changes and close
// in reverse order: "begin 13, begin 11, value 13, value 11, end 11, end 13". The second begins
// before the first ends, so the gestures never leave a gap inside the action, and one Undo has to
// restore both values listed.
const ActionCase actionCases[] {
    // clang-format off
    { "40 typed into the HPF's value box on the chart",
      [] (OneActionEdits& t) { OneActionEdits::type (*chartBox (t, HPF_FREQUENCY)->getLine (0), "40"); },
      "begin 10, value 10, end 10", { { HPF_FREQUENCY, 20.0f } } },
    { "12 typed into the HPF's slope line on the chart",
      [] (OneActionEdits& t) { OneActionEdits::type (*chartBox (t, HPF_FREQUENCY)->getLine (1), "12"); },
      "begin 13, begin 11, value 13, value 11, end 11, end 13", { { HPF_SLOPE, 1.0f }, { HPF_ENGAGE, 0.0f } } },
    { "5 typed into LO CUT's knob box",
      [] (OneActionEdits& t) { t.editor->getMainView().loCutKnob.getValueBox().setText ("5", juce::sendNotificationSync); },
      "begin 2, value 2, end 2", { { LO_CUT, 0.0f } } },
    { "20 typed into THD's knob box",
      [] (OneActionEdits& t) { t.editor->getMainView().thdKnob.getValueBox().setText ("20", juce::sendNotificationSync); },
      "begin 17, value 17, end 17", { { THD, 0.0f } } },
    { "a click on the wide curve pictogram",
      [] (OneActionEdits& t) {
          auto& wide = *t.editor->getMainView().hiBoostCurveKnob.getWidePictogram();
          wide.mouseDown (SyntheticMouse::press (wide, {}));
      },
      "begin 4, value 4, end 4", { { HI_BOOST_CURVE, 0.0f } } },
    { "the up key on LO BOOST",
      [] (OneActionEdits& t) { t.editor->getMainView().loBoostKnob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
      "begin 1, value 1, end 1", { { LO_BOOST, 0.0f } } },
    { "the right key on LO BOOST",
      [] (OneActionEdits& t) { t.editor->getMainView().loBoostKnob.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)); },
      "begin 1, value 1, end 1", { { LO_BOOST, 0.0f } } },
    { "a wheel notch on LO BOOST",
      [] (OneActionEdits& t) {
          auto& knob = t.editor->getMainView().loBoostKnob;
          knob.mouseWheelMove (SyntheticMouse::at (knob, { 10.0f, 10.0f }, {}, 1), SyntheticMouse::wheel (0.2f));
      },
      "begin 1, value 1, end 1", { { LO_BOOST, 0.0f } } },
    { "the HPF slope switch set to 12",
      [] (OneActionEdits& t) {
          auto& label = t.editor->getMainView().filterPanel.getHpfSlopeSwitch().getPositionLabel (1);
          // Choosing a slope also engages the filter, so a single press changes two parameters.
          label.mouseDown (SyntheticMouse::press (label, {}));
      },
      "begin 11, begin 13, value 11, value 13, end 13, end 11", { { HPF_ENGAGE, 0.0f }, { HPF_SLOPE, 1.0f } } },
    // clang-format on
};

struct OneActionEdit : OneActionEdits, ::testing::WithParamInterface<ActionCase>
{};
} // namespace

TEST_P (OneActionEdit, IsAnUndoStepOfItsOwnThatTheHostHearsAsOneGesture)
{
    const auto& c = GetParam();
    // Time is moved on before each edit, so GAIN and the case's action cannot fall into one undo
    // step by being close together.
    clock.advance (22000.0);
    auto& gain = editor->getMainView().gainKnob;
    gain.getValueBox().setText ("2", juce::sendNotificationSync);
    settle (*processor);
    ASSERT_FLOAT_EQ (store().getAutomatableValue (GAIN), 2.0f);

    clock.advance (22000.0);
    host.heard.clear();
    c.act (*this);
    settle (*processor);
    EXPECT_EQ (host.heard.joinIntoString (", ").toStdString(), c.hostHears);

    // The first Undo must reach the case's values and no further: GAIN still reads 2, and CAN_UNDO
    // is still true because GAIN's own step is left.
    ASSERT_TRUE (undo());
    for (auto [index, value] : c.before)
        EXPECT_FLOAT_EQ (store().getAutomatableValue (index), value) << AutomatableParamNames[index];
    EXPECT_FLOAT_EQ (store().getAutomatableValue (GAIN), 2.0f) << "one Undo took back the older GAIN too";
    EXPECT_EQ (store().getNonAutomatableValue (CAN_UNDO), juce::var (true));

    // The second Undo takes GAIN back to 0, which shows that the two steps were separate and in
    // order.
    ASSERT_TRUE (undo());
    EXPECT_FLOAT_EQ (store().getAutomatableValue (GAIN), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Editor, OneActionEdit, ::testing::ValuesIn (actionCases));
