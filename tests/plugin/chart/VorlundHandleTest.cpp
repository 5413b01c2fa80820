/*
 * Presses, drags and releases the band handles of a chart and checks what reaches the parameter
 * store. Pointer y becomes dB and then, through an inverse curve per band, a knob value; pointer x
 * becomes a frequency, which the store holds as a switch position. A press opens a gesture for
 * each of the band's two parameters, and the release snaps the values and closes both, so a drag
 * belongs between the two. Store changes from elsewhere may arrive meanwhile and must not move
 * what is being dragged.
 */
#include "plugin/chart/VorlundHandle.h"
#include "ChartTreeFixture.h"
#include "support/MessagePump.h"

#include <thread>

namespace
{
using VorlundHandleTest = ChartTree;

struct InverseCase
{
    const char* curve;
    float db, knob;
};

// Sits in the same namespace as InverseCase so that gtest's message stream finds it.
std::ostream& operator<< (std::ostream& os, const InverseCase& c)
{
    return os << c.curve << " at " << c.db << " dB";
}

TEST (VorlundHandleInverseCurves, LevelsTurnIntoKnobValuesPerBand)
{
    // These curves are not limited to a knob range of 0 to 10, nor exactly 0 at 0 dB: LO BOOST
    // gives -0.0066 at 0 dB and 12.21 at 16 dB. It also steps back slightly at 10.5 dB, from 7.879
    // just below to 7.866, so a smoothed curve would fail here.
    const InverseCase cases[] {
        { "LO BOOST", 0.0f, -0.0066f },
        { "LO BOOST", 3.0f, 1.041f },
        { "LO BOOST", 10.0f, 7.004f },
        { "LO BOOST", 14.2f, 9.876f },
        { "LO BOOST", 16.0f, 12.21f },
        { "LO BOOST", 10.495f, 7.879f },
        { "LO BOOST", 10.5f, 7.866f },
        { "LO CUT", 0.0f, 0.0154f },
        { "LO CUT", -3.0f, 1.277f },
        { "LO CUT", -10.0f, 6.880f },
        { "LO CUT", -15.0f, 9.196f },
        { "LO CUT", -17.22f, 10.02f },
        { "LO CUT", -20.0f, 10.76f },
        { "HI CUT", 0.0f, 0.0f },
        { "HI CUT", -0.05f, 0.319f },
        { "HI CUT", -1.0f, 2.133f },
        { "HI CUT", -10.0f, 8.355f },
        { "HI CUT", -20.0f, 11.15f },
        { "HI CUT", 0.5f, -3.19f },
    };
    for (const auto& c : cases)
    {
        // Compared as std::string, since == on two const char* compares addresses. A name that is
        // neither of the first two falls through to hiCutKnob, so a further curve needs its own
        // branch.
        const auto k = std::string (c.curve) == "LO BOOST" ? VorlundHandle::loBoostKnob (c.db)
                       : std::string (c.curve) == "LO CUT" ? VorlundHandle::loCutKnob (c.db)
                                                           : VorlundHandle::hiCutKnob (c.db);
        EXPECT_NEAR (k, c.knob, 0.0051f) << c; // the figures are given to four digits
    }

    struct HiBoostCase
    {
        float curve, db, knob;
    };
    // HI BOOST also depends on its curve control: 6 dB takes 5.549 at curve 0, 7.833 at 5 and
    // 9.372 at 10. Unlike LO BOOST it stops at 10, so with curve 5 both 10 dB and 20 dB give 10.0.
    const HiBoostCase hiBoost[] {
        { 0.0f, 0.0f, 0.0073f },
        { 0.0f, 6.0f, 5.549f },
        { 0.0f, 10.0f, 7.588f },
        { 0.0f, 20.0f, 9.972f },
        { 5.0f, 3.0f, 5.257f },
        { 5.0f, 6.0f, 7.833f },
        { 5.0f, 10.0f, 10.0f },
        { 5.0f, 20.0f, 10.0f },
        { 10.0f, 3.0f, 6.493f },
        { 10.0f, 6.0f, 9.372f },
    };
    for (const auto& c : hiBoost)
        EXPECT_NEAR (VorlundHandle::hiBoostKnob (c.db, c.curve), c.knob, 0.002f) << "HI BOOST at " << c.db << " dB, curve " << c.curve;
}

TEST_F (VorlundHandleTest, DraggingLoBoostWritesSwitchPositionsInsideItsGesturesAndSnapsOnRelease)
{
    set (LO_HZ, 3.0f);
    set (LO_BOOST, 10.0f);
    setNa (AUDITING_OPTION, true);
    // Drops the events of the set-up writes, so that index 0 below is the first thing the press
    // causes.
    recorder.events.clear();
    auto& h = handle (4);

    press (h);
    h.dragTo ({ 197.0f, 100.0f });
    EXPECT_NEAR (h.getXValue(), 49.91f, 0.01f);
    EXPECT_NEAR (h.getYValue(), 7.004f, 0.001f);
    // The handle's value follows the pointer freely, but the store takes a switch position: 49.91
    // Hz goes to position 2, which is 60 Hz, so the switch leaves position 3 during the drag and
    // not only on release.
    EXPECT_EQ (store->getAutomatableValue (LO_HZ), 2.0f);
    EXPECT_NEAR (store->getAutomatableValue (LO_BOOST), 7.004f, 0.001f);
    EXPECT_NEAR (h.getBounds().getCentreX(), 197.0f, 0.01f);
    EXPECT_NEAR (h.getBounds().getCentreY(), 100.38f, 0.02f);
    // LO BOOST and LO CUT share LO_HZ, so dragging one band's frequency moves the other band as
    // well.
    EXPECT_FLOAT_EQ (static_cast<PassivePartGraphNode&> (node (8)).getPassiveState().getLoHz(), 60.0f) << "LO CUT at 60 Hz";
    // The expected level comes from a network built here with the stored LO BOOST at 60 Hz and the
    // other amounts at 0. The total must therefore use the switch position and not the dragged
    // 49.91 Hz.
    EXPECT_NEAR (totalDb (282), chart_probe::passiveDbAt ([this] {
                     PassiveStateBlock m; m.setLoBoost (store->getAutomatableValue (LO_BOOST)); m.setLoCut (0.0f); m.setLoHz (60.0f);
                     m.setHiCut (0.0f); m.setHiCutKHz (5000.0f); m.setHiBoost (0.0f); m.setHiBoostCurve (0.0f); m.setHiBoostKHz (3000.0f);
                     return m; }().getNetwork(), columnHz (282)), 0.001f) << "the total is at 60 Hz";

    release (h);
    // The release rounds both values to what the store can hold, 49.91 to 60 Hz and 7.004 to 7.0,
    // and the handle moves to fit: its x goes from 197 to 220.
    EXPECT_FLOAT_EQ (h.getXValue(), 60.0f);
    EXPECT_FLOAT_EQ (h.getYValue(), 7.0f);
    EXPECT_NEAR (h.getBounds().getCentreX(), 220.0f, 0.01f);
    EXPECT_NEAR (h.getBounds().getCentreY(), 100.24f, 0.02f);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (LO_BOOST), 7.0f);

    // Every write of the band node lies inside the band's two gestures.
    ASSERT_GE (recorder.events.size(), 4u);
    EXPECT_EQ (recorder.events[0], (ParamsEvent { ParamsEvent::gestureBegin, LO_HZ }));
    EXPECT_EQ (recorder.events[1], (ParamsEvent { ParamsEvent::gestureBegin, LO_BOOST }));
    const auto n = recorder.events.size();
    // Looked up from the end because the number of writes in between is not fixed. The gestures
    // close in the order in which they opened.
    EXPECT_EQ (recorder.events[n - 2], (ParamsEvent { ParamsEvent::gestureEnd, LO_HZ }));
    EXPECT_EQ (recorder.events[n - 1], (ParamsEvent { ParamsEvent::gestureEnd, LO_BOOST }));
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 2);
    EXPECT_EQ ((int) store->getNonAutomatableValue (FILTER_AUDITION), 0);
    ASSERT_EQ (auditions.events.size(), 1u) << "released before the hold: 0 once, never the band";
    EXPECT_EQ ((int) auditions.events[0].var, 0);
}

TEST_F (VorlundHandleTest, HoldingAuditionsTheBandAndTheReleaseEndsIt)
{
    setNa (AUDITING_OPTION, true);
    auto& h = handle (8);
    press (h);
    EXPECT_TRUE (h.isTimerRunning());
    // Called by hand so that the test need not wait. Band 8 is auditioned as 4, one more than its
    // power of two (8 is 2^3); band 32 gives 6 in the same way.
    h.timerCallback(); // the 200 ms hold
    EXPECT_EQ ((int) store->getNonAutomatableValue (FILTER_AUDITION), 4);
    release (h);
    EXPECT_EQ ((int) store->getNonAutomatableValue (FILTER_AUDITION), 0);
    EXPECT_FALSE (h.isTimerRunning());
}

TEST_F (VorlundHandleTest, LoCutStopsAtZeroDbAndFrequenciesStayInsideTheSwitchRange)
{
    auto& h = handle (8);
    press (h);
    // Left of and above the chart: x stops at 20 Hz and y at 0 dB, for which the LO CUT curve
    // gives 0.0154 and not 0.
    h.dragTo ({ -50.0f, -100.0f });
    EXPECT_FLOAT_EQ (h.getXValue(), 20.0f);
    EXPECT_NEAR (h.getYValue(), 0.0154f, 0.0001f) << "held at 0 dB";
    h.dragTo ({ 5000.0f, 399.0f });
    EXPECT_FLOAT_EQ (h.getXValue(), 100.0f);
    release (h);
    EXPECT_EQ (store->getAutomatableValue (LO_HZ), 3.0f);
}

TEST_F (VorlundHandleTest, APressReadsASwitchBetweenPositionsAsTheBandIsDrawn)
{
    // A restored state may hold a switch between two positions: the band is
    // drawn at the nearest one, and a press must not move it to another.
    set (LO_HZ, 1.6f);
    auto& h = handle (4);
    const auto drawnAt = h.getBounds().getCentreX();
    press (h);
    // 1.6 is nearest to position 2, which is 60 Hz.
    EXPECT_FLOAT_EQ (h.getXValue(), 60.0f);
    EXPECT_FLOAT_EQ (h.getBounds().getCentreX(), drawnAt);
    release (h);
}

TEST_F (VorlundHandleTest, StoreChangesDuringADragDoNotMoveTheDraggedValues)
{
    auto& h = handle (4);
    press (h);
    h.dragTo ({ 197.0f, 100.0f });
    // Both changes are heard at once on this thread. The handle notes them, so its last store x
    // becomes the 20 Hz of position 0, but it keeps the dragged values.
    set (LO_BOOST, 2.0f);
    set (LO_HZ, 0.0f);
    EXPECT_NEAR (h.getYValue(), 7.004f, 0.001f);
    EXPECT_NEAR (h.getXValue(), 49.91f, 0.01f);
    EXPECT_FLOAT_EQ (static_cast<VorlundHandle&> (h).getLastStoreX(), 20.0f);
    release (h);
    // The release overwrites what was stored during the drag: 2.0 becomes 7.0, and position 0
    // becomes position 2.
    EXPECT_FLOAT_EQ (store->getAutomatableValue (LO_BOOST), 7.0f);
    EXPECT_EQ (store->getAutomatableValue (LO_HZ), 2.0f);
}

// The same changes written on another thread (automation, a restore) reach the
// band node as a refresh on the message thread; that refresh must do no more
// during a drag than the changes heard on the message thread do.
TEST_F (VorlundHandleTest, StoreChangesFromAnotherThreadDuringADragDoNotMoveTheDraggedValues)
{
    struct Case
    {
        int band, knob, frequencySwitch;
    };
    // The first two rows share LO_HZ, so the loop has to set the switch anew for each band.
    const Case cases[] { { 4, LO_BOOST, LO_HZ }, { 8, LO_CUT, LO_HZ }, { 16, HI_BOOST, HI_BOOST_KHZ }, { 32, HI_CUT, HI_CUT_KHZ } };

    for (const auto& c : cases)
    {
        set (c.knob, 5.0f);
        set (c.frequencySwitch, 1.0f);
        auto& h = static_cast<VorlundHandle&> (handle (c.band));
        press (h);
        h.dragTo (h.getBounds().getCentre() + juce::Point<float> (30.0f, -20.0f));
        const auto draggedX = h.getXValue(), draggedY = h.getYValue();
        // Worked out before the automation runs: the release should write the dragged value
        // rounded to a legal step of the parameter.
        const auto storedAfterRelease = (float) store->getParameterRange (c.knob).snapToLegalValue (draggedY);

        // The knob is written first, so once position 0 is seen below, the knob's change is in the
        // store too.
        std::thread automation ([&] { set (c.knob, 9.0f); set (c.frequencySwitch, 0.0f); });
        automation.join();
        const auto switchHz = KVQqParamsManager::switchIndexToValue (c.frequencySwitch, 0);
        // The checks after this mean something only once the refresh has run; before that the
        // dragged values would stay put anyway.
        ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&] { return h.getLastStoreX() == switchHz; }, 5000))
            << "band " << c.band << ": the refresh never ran, last store x " << h.getLastStoreX();

        EXPECT_FLOAT_EQ (h.getXValue(), draggedX) << "band " << c.band;
        EXPECT_FLOAT_EQ (h.getYValue(), draggedY) << "band " << c.band;
        release (h);
        EXPECT_FLOAT_EQ (store->getAutomatableValue (c.knob), storedAfterRelease) << "band " << c.band << ": the release writes what was dragged";
    }
}

TEST_F (VorlundHandleTest, LowBandsOnOneSpotArePickedAboveAndBelowIt)
{
    const auto spot = handle (4).getBounds().getCentre();
    ASSERT_EQ (spot, handle (8).getBounds().getCentre()) << "both knobs at 0 share the 0 dB row and the LO Hz column";
    const auto above = spot.translated (0.0f, -3.0f), below = spot.translated (0.0f, 3.0f);
    // The smaller distance wins the press. Above the shared spot that must be the boost, and below
    // it the cut; otherwise one handle would cover the other.
    EXPECT_LT (handle (4).pickDistance (above), handle (8).pickDistance (above));
    EXPECT_LT (handle (8).pickDistance (below), handle (4).pickDistance (below));
}

TEST_F (VorlundHandleTest, DoubleClickOpensOnlyTheLineUnderTheMouse)
{
    setNa (MOUSE_OVER_FILTER, 4);
    auto& h = handle (4);
    auto* box = h.getTextBox();
    ASSERT_TRUE (box->isVisible());
    // The line's bounds are relative to the box, so the box's position is added before the point
    // is used for the event.
    const auto lower = box->getLine (1)->getBounds().translated (box->getX(), box->getY()).getCentre().toFloat();
    h.mouseDoubleClick (SyntheticMouse::at (*root, lower));
    EXPECT_TRUE (box->getLine (1)->isBeingEdited());
    EXPECT_FALSE (box->getLine (0)->isBeingEdited());
    // Closes the editor, so that the last check can only see one opened by the second
    // double-click, which lands 3 px outside the box's corner.
    box->getLine (1)->hideEditor (true);

    h.mouseDoubleClick (SyntheticMouse::at (*root, box->getBounds().getTopLeft().toFloat() - juce::Point<float> (3.0f, 3.0f)));
    EXPECT_FALSE (box->isEditingValue());
}

TEST_F (VorlundHandleTest, AnUnsizedChartKeepsTheValues)
{
    // With no width or height a pixel cannot be turned into Hz or dB, and dividing by the size
    // would give infinite or NaN values. The drag has to leave x and y as the press read them.
    root->setSize (0, 0);
    auto& h = handle (4);
    recorder.events.clear();
    press (h);
    const auto x = h.getXValue(), y = h.getYValue();
    h.dragTo ({ 197.0f, 100.0f });
    EXPECT_EQ (h.getXValue(), x);
    EXPECT_EQ (h.getYValue(), y);
    release (h);
    EXPECT_TRUE (std::isfinite (store->getAutomatableValue (LO_BOOST)));
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 0.0f);
}

TEST_F (VorlundHandleTest, AHandleDestroyedDuringAPressEndsItsGesturesAndItsAudition)
{
    setNa (AUDITING_OPTION, true);
    auto& h = handle (32);
    press (h);
    h.timerCallback();
    ASSERT_EQ ((int) store->getNonAutomatableValue (FILTER_AUDITION), 6);
    // Cleared while the press is still active, so what is counted below comes from the destruction
    // alone.
    recorder.events.clear();
    // Destroys the tree and the handle with it, so h must not be used after this. The store and
    // the recorder are still there to take the closing events.
    root.reset();
    EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), 2);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 0);
    EXPECT_EQ ((int) store->getNonAutomatableValue (FILTER_AUDITION), 0);
}
} // namespace
