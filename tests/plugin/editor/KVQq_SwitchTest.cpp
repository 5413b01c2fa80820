/*
 * Operates position switches through push areas, sockets, labels, wheel, arrow keys and
 * accessibility actions, then checks the position and the recorded parameter events.
 * frequencySwitch ties a switch to one parameter and slopeSwitch ties one to two; both store the
 * start values first, pass the switch to place, attach it and clear the events last. The switch
 * puts its position labels in the parent component, so the fixture keeps a parent that outlives
 * it. Repeats of a held push area are driven by a fake clock and direct timerCallback calls.
 */
#include "plugin/editor/DSP_SlopeSwitch.h"
#include "plugin/editor/KVQq_Switch.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>

using namespace SyntheticMouse;
using namespace ParamsEvents;
using juce::Point;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// The events of one complete edit. A step that ends on the value it started from is expected to
// produce them too.
std::vector<ParamsEvent> triple (int i, float v) { return { begin (i), change (i, v), end (i) }; }

struct KVQq_SwitchTest : LoggingStoreFixture
{
    juce::Component parent;
    std::unique_ptr<KVQq_PositionSwitch> sw;
    FakeClock clock { 1000.0 };

    KVQq_Switch& frequencySwitch (int index, int pushAreas, int positions, float value)
    {
        store->setAutomatableValue (nullptr, index, value);
        auto s = std::make_unique<KVQq_Switch> (pushAreas, positions);
        // Ownership moves to the fixture in the next step but the object stays where it is, so ref
        // remains valid until another switch is placed.
        auto& ref = *s;
        place (std::move (s));
        ref.attach (store.get(), index);
        recorder.events.clear();
        return ref;
    }

    DSP_SlopeSwitch& slopeSwitch (float engage, float slope)
    {
        // The two parameters together give the position: engage 0 is position 0, engage 1 with
        // slope 0 is position 1, and engage 1 with slope 1 is position 2.
        store->setAutomatableValue (nullptr, HPF_ENGAGE, engage);
        store->setAutomatableValue (nullptr, HPF_SLOPE, slope);
        auto s = std::make_unique<DSP_SlopeSwitch> (1, 3);
        auto& ref = *s;
        place (std::move (s));
        ref.setPositionTexts ({ "off", "12", "24" }, { "dB/oct", "dB/oct", "dB/oct" });
        ref.attach (store.get(), HPF_ENGAGE, HPF_SLOPE);
        recorder.events.clear();
        return ref;
    }

    void place (std::unique_ptr<KVQq_PositionSwitch> s)
    {
        // Any earlier switch is destroyed by this assignment, which makes references to it from a
        // previous case invalid.
        sw = std::move (s);
        sw->setClock (clock);
        parent.setBounds (0, 0, 600, 200);
        sw->addToParent (&parent);
        sw->setBounds (10, 40, 126, 75);
    }

    void pressArea (int i)
    {
        auto& area = sw->getPushArea (i);
        area.mouseDown (press (area, { 5.0f, 5.0f }));
    }

    void releaseArea (int i)
    {
        auto& area = sw->getPushArea (i);
        area.mouseUp (press (area, { 5.0f, 5.0f }));
    }

    void TearDown() override
    {
        // The switch is attached to the store through a raw pointer, so it is destroyed before the
        // base fixture cleans up.
        sw.reset();
        LoggingStoreFixture::TearDown();
    }
};
}

TEST_F (KVQq_SwitchTest, PushAreasSocketsLabelsAndTheWheelStepAndWrite)
{
    struct Case
    {
        const char* label;
        int index, pushAreas, positions;
        float start;
        std::function<void (KVQq_SwitchTest&)> act;
        int expectedPosition;
        std::vector<ParamsEvent> expected;
    };
    const auto clickArea = [] (int i) { return [i] (KVQq_SwitchTest& t) { t.pressArea (i); t.releaseArea (i); }; };
    const auto key = [] (int socket, int code) { return [=] (KVQq_SwitchTest& t) { t.sw->getSocket (socket).keyPressed (juce::KeyPress (code)); }; };
    // Inside its own initializer the name wheel already means this lambda, so the helper has to be
    // called with its namespace. The fixed event time of 5 is not taken for a repeat, because each
    // case builds a new switch.
    const auto wheel = [] (float dy) { return [=] (KVQq_SwitchTest& t) { t.sw->mouseWheelMove (at (*t.sw, {}, {}, 5), SyntheticMouse::wheel (dy)); }; };

    // With one push area, clicks and arrow keys wrap around: in a switch with three positions, 2
    // goes to 0 and 0 goes back to 2. With two push areas they stop at the ends, and the wheel
    // stops at the top even with one area. A step that cannot move still writes its value in a
    // full gesture.
    const Case cases[] {
        { "LO at 3, up area writes 3 again", LO_HZ, 2, 4, 3.0f, clickArea (1), 3, triple (LO_HZ, 3.0f) },
        { "LO at 3, down area steps to 2", LO_HZ, 2, 4, 3.0f, clickArea (0), 2, triple (LO_HZ, 2.0f) },
        { "HI CUT at 2, its one area wraps to 0", HI_CUT_KHZ, 1, 3, 2.0f, clickArea (0), 0, triple (HI_CUT_KHZ, 0.0f) },
        { "HI CUT at 2, wheel up stays and writes 2", HI_CUT_KHZ, 1, 3, 2.0f, wheel (1.0f), 2, triple (HI_CUT_KHZ, 2.0f) },
        { "HI CUT at 1, wheel down", HI_CUT_KHZ, 1, 3, 1.0f, wheel (-1.0f), 0, triple (HI_CUT_KHZ, 0.0f) },
        { "HI BOOST at 9, right arrow stays", HI_BOOST_KHZ, 2, 10, 9.0f, key (9, juce::KeyPress::rightKey), 9, triple (HI_BOOST_KHZ, 9.0f) },
        { "HI CUT at 2, right arrow wraps", HI_CUT_KHZ, 1, 3, 2.0f, key (2, juce::KeyPress::rightKey), 0, triple (HI_CUT_KHZ, 0.0f) },
        { "HI CUT at 0, left arrow wraps back", HI_CUT_KHZ, 1, 3, 0.0f, key (0, juce::KeyPress::leftKey), 2, triple (HI_CUT_KHZ, 2.0f) },
        { "LO label 60 selects 2", LO_HZ, 2, 4, 0.0f, [] (KVQq_SwitchTest& t) { t.sw->getPositionLabel (2).mouseDown (press (t.sw->getPositionLabel (2), {})); }, 2, triple (LO_HZ, 2.0f) },
        { "LO socket 1 click", LO_HZ, 2, 4, 3.0f, [] (KVQq_SwitchTest& t) { t.sw->getSocket (1).mouseDown (press (t.sw->getSocket (1), {})); }, 1, triple (LO_HZ, 1.0f) },
    };

    for (auto& c : cases)
    {
        auto& s = frequencySwitch (c.index, c.pushAreas, c.positions, c.start);
        c.act (*this);
        EXPECT_EQ (s.getPosition(), c.expectedPosition) << c.label;
        EXPECT_THAT (recorder.events, ElementsAreArray (c.expected)) << c.label;
        // Every socket is checked, not just the selected one, so a socket left on from the earlier
        // position is noticed.
        for (int i = 0; i < c.positions; ++i)
            EXPECT_EQ (s.getSocket (i).isOn, i == c.expectedPosition) << c.label << " socket " << i;
        EXPECT_EQ (s.getLamp().getBounds().getCentre(), s.getSocket (c.expectedPosition).getBounds().getCentre()) << c.label;
    }
}

TEST_F (KVQq_SwitchTest, AHeldPushAreaStepsAtThePressAndEvery350Ms)
{
    auto& s = frequencySwitch (HI_BOOST_KHZ, 2, 10, 0.0f);
    pressArea (1);
    // The times count from the press at clock 1000. The step at 350 starts a new wait, so 500 is
    // too early, 700 is due, and 1000 is only 300 ms after the last step.
    for (double t : { 200.0, 350.0, 500.0, 700.0, 1000.0 })
    {
        clock.set (1000.0 + t);
        s.timerCallback();
    }
    releaseArea (1);
    EXPECT_FALSE (s.isRepeating());
    EXPECT_EQ (s.getPosition(), 3) << "steps at 0, 350 and 700 ms";
    EXPECT_EQ (recorder.count (ParamsEvent::change), 3);
}

TEST_F (KVQq_SwitchTest, LeavingAHeldAreaStopsTheRepeatAndComingBackStepsOnce)
{
    auto& s = frequencySwitch (HI_BOOST_KHZ, 2, 10, 0.0f);
    auto& area = s.getPushArea (1);
    const Point<float> down { 5.0f, 5.0f }, outside { 300.0f, 5.0f };
    area.mouseDown (press (area, down));
    // The switch is 126 px wide, so x 300 is outside the area. Leaving ends the repeat but counts
    // as a step in the final position: the press gives 1, leaving gives 2 and coming back gives 3.
    area.mouseDrag (dragTo (area, down, outside));
    EXPECT_FALSE (s.isRepeating());
    area.mouseDrag (dragTo (area, down, down));
    EXPECT_TRUE (s.isRepeating());
    area.mouseUp (press (area, down));
    EXPECT_EQ (s.getPosition(), 3) << "press, leave and come back: one step each";
}

TEST_F (KVQq_SwitchTest, HostValuesMoveTheSwitchWithoutWritingBack)
{
    auto& s = frequencySwitch (LO_HZ, 2, 4, 0.0f);
    // A value of 2.7 gives position 2, so the fraction is dropped and not rounded.
    store->setAutomatableValue (nullptr, LO_HZ, 2.7f);
    EXPECT_EQ (s.getPosition(), 2);
    store->setAutomatableValue (nullptr, LO_HZ, 7.0f);
    EXPECT_EQ (s.getPosition(), 3) << "out of range lands on the last position";
    // With no gesture begun, the switch has followed the store without starting an edit of its
    // own.
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 0);
}

TEST_F (KVQq_SwitchTest, PositionLabelsSitAboveTheirSocketsInTheParent)
{
    auto& s = frequencySwitch (LO_HZ, 2, 4, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        auto& label = s.getPositionLabel (i);
        EXPECT_EQ (label.getParentComponent(), &parent);
        // Label bounds are in the parent's coordinates and socket bounds in the switch's, so the
        // switch's own offset has to be added before they can be compared.
        EXPECT_EQ (label.getBounds().getCentreX(), s.getX() + s.getSocket (i).getBounds().getCentreX()) << i;
        EXPECT_LT (label.getBottom(), s.getY() + s.getSocket (i).getBottom()) << i;
    }
}

//==============================================================================
TEST_F (KVQq_SwitchTest, SlopeSwitchWritesEngageAndSlopeOnlyWhereTheyDifferAsOneEdit)
{
    auto& s = slopeSwitch (0.0f, 0.0f);
    auto clickLabel = [&] (int i) { s.getPositionLabel (i).mouseDown (press (s.getPositionLabel (i), {})); };

    // Going from off to 24 changes both parameters. The slope gesture lies inside the engage
    // gesture, so some gesture is open from the first change to the last and the two writes form
    // one edit.
    clickLabel (2);
    EXPECT_THAT (recorder.events, ElementsAre (begin (HPF_ENGAGE), begin (HPF_SLOPE), change (HPF_ENGAGE, 1.0f),
                                               change (HPF_SLOPE, 1.0f), end (HPF_SLOPE), end (HPF_ENGAGE)));
    recorder.events.clear();
    // Switching off lowers engage alone. The slope stays at 1.0, so no event for it may appear.
    clickLabel (0);
    EXPECT_THAT (recorder.events, ElementsAre (begin (HPF_ENGAGE), change (HPF_ENGAGE, 0.0f), end (HPF_ENGAGE)));
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HPF_SLOPE), 1.0f);
    recorder.events.clear();
    // The slope left at 1.0 differs from the 0.0 that position 1 needs, so this click writes both
    // parameters again.
    clickLabel (1);
    EXPECT_THAT (recorder.events, ElementsAre (begin (HPF_ENGAGE), begin (HPF_SLOPE), change (HPF_ENGAGE, 1.0f),
                                               change (HPF_SLOPE, 0.0f), end (HPF_SLOPE), end (HPF_ENGAGE)));
}

TEST_F (KVQq_SwitchTest, SlopeSwitchFollowsBothParameters)
{
    auto& s = slopeSwitch (0.0f, 0.0f);
    store->setAutomatableValue (nullptr, HPF_SLOPE, 1.0f);
    EXPECT_EQ (s.getPosition(), 0) << "a slope without engage stays off";
    // The slope stored while the switch was off counts as soon as engage becomes 1, so the
    // position goes straight from 0 to 2.
    store->setAutomatableValue (nullptr, HPF_ENGAGE, 1.0f);
    EXPECT_EQ (s.getPosition(), 2);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 0);
}

TEST_F (KVQq_SwitchTest, ARelayoutKeepsTheLampOnTheSelectedPosition)
{
    auto& s = slopeSwitch (1.0f, 1.0f);
    ASSERT_EQ (s.getPosition(), 2);
    // JUCE does nothing when the bounds are unchanged, and place already used (10, 40), so the
    // switch is moved away first to make the next call a real change. Lamp bounds are relative to
    // the switch and must come out the same.
    s.setBounds (0, 0, 126, 75);
    s.setBounds (10, 40, 126, 75);
    EXPECT_EQ (s.getLamp().getBounds(), juce::Rectangle<int> (89, 0, 30, 30));
}

TEST_F (KVQq_SwitchTest, SocketsAreRadioButtonsTitledWithTheirPosition)
{
    auto& s = frequencySwitch (LO_HZ, 2, 4, 0.0f);
    s.setPositionTexts ({ "20", "30", "60", "100" }, { "Hz", "Hz", "Hz", "Hz" });
    // The test owns this handler, so owned has to stay alive for as long as the raw pointer socket
    // is used.
    auto owned = s.getSocket (2).createAccessibilityHandler();
    auto* socket = owned.get();
    ASSERT_NE (socket, nullptr);
    EXPECT_EQ (socket->getRole(), juce::AccessibilityRole::radioButton);
    EXPECT_EQ (socket->getTitle(), juce::String ("60 Hz"));
    EXPECT_EQ (s.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::unspecified);

    // The accessible press has the same effect as a click on the socket: a full gesture that
    // writes its index, 2.
    ASSERT_TRUE (socket->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_THAT (recorder.events, ElementsAreArray (triple (LO_HZ, 2.0f)));
    EXPECT_TRUE (socket->getCurrentState().isChecked());

    recorder.events.clear();
    // Position 2 can be left only by choosing another position, so neither the text nor the number
    // for off may change the state or write an event.
    socket->getValueInterface()->setValueAsString ("off");
    socket->getValueInterface()->setValue (0.0);
    EXPECT_TRUE (socket->getCurrentState().isChecked()) << "a selected socket cannot be switched off alone";
    EXPECT_THAT (recorder.events, IsEmpty());
}
