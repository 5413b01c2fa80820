/*
 * Drives the handle of band 16 with synthetic mouse events and checks what reaches the store. The
 * wheel changes the curve parameter inside one begin and end gesture, while a drag publishes a
 * three-value array that ends up as snapped parameter values. The recorder collects the parameter
 * events, so it is cleared before each step whose events are examined.
 */
#include "plugin/chart/PassiveHiBoostFilterHandle.h"
#include "ChartTreeFixture.h"

namespace
{
using PassiveHiBoostFilterHandleTest = ChartTree;

TEST_F (PassiveHiBoostFilterHandleTest, TheWheelTurnsTheCurveByAtLeastOneStep)
{
    struct Case
    {
        float from, dy, dx;
        bool reversed;
        float to;
    };
    // A delta is scaled by 1.5, so 0.2 gives 0.3. The larger of the two axes wins with its sign
    // kept: -0.4 * 1.5 takes 5.0 to 4.4. A result of 11 is limited to 10, and 0.001, which would
    // give 0.0015, is raised to a step of 0.1.
    const Case cases[] {
        { 0.0f, 1.0f, 0.0f, false, 1.5f },
        { 0.0f, 0.2f, 0.0f, false, 0.3f },
        { 9.5f, 1.0f, 0.0f, false, 10.0f },
        { 5.0f, 0.1f, -0.4f, false, 4.4f },
        { 5.0f, 1.0f, 0.0f, true, 3.5f },
        { 5.0f, 0.001f, 0.0f, false, 5.1f },
    };
    auto& h = handle (16);
    juce::int64 t = 1000;
    for (const auto& c : cases)
    {
        set (HI_BOOST_CURVE, c.from);
        recorder.events.clear();
        // The time stamp advances for every case because a repeated one is ignored, as the next
        // test shows.
        h.mouseWheelMove (SyntheticMouse::at (*root, h.getBounds().getCentre(), {}, t++),
                          SyntheticMouse::wheel (c.dy, c.dx, c.reversed));
        EXPECT_NEAR (store->getAutomatableValue (HI_BOOST_CURVE), c.to, 1.0e-5f) << "from " << c.from << " by " << c.dy << ", " << c.dx;
        EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 1);
        EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), 1);
        EXPECT_NEAR (h.getQValue(), c.to, 1.0e-5f) << "the handle follows through its node";
    }
}

TEST_F (PassiveHiBoostFilterHandleTest, ARepeatedTimeStampOrAZeroDeltaDoesNothing)
{
    auto& h = handle (16);
    const auto e = SyntheticMouse::at (*root, h.getBounds().getCentre(), {}, 5000);
    h.mouseWheelMove (e, SyntheticMouse::wheel (1.0f));
    h.mouseWheelMove (e, SyntheticMouse::wheel (1.0f));
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HI_BOOST_CURVE), 1.5f);

    recorder.events.clear();
    h.mouseWheelMove (SyntheticMouse::at (*root, h.getBounds().getCentre(), {}, 5001), SyntheticMouse::wheel (0.0f, 0.0f));
    EXPECT_TRUE (recorder.events.empty()) << "no gesture for a zero delta";
}

TEST_F (PassiveHiBoostFilterHandleTest, ADragPublishesFrequencyBoostAndTheCurveAsItStands)
{
    set (HI_BOOST_CURVE, 5.0f);
    auto& h = handle (16);
    press (h);
    h.dragTo ({ 850.0f, 140.0f }); // 10.29 kHz, 6 dB
    const auto drag = store->getNonAutomatableValue (HANDLE_XYQ_DRAG_HI_BOOST);
    ASSERT_EQ (drag.size(), 3);
    // The published boost keeps its full precision; the stored one below is rounded to 7.8.
    EXPECT_NEAR ((double) drag[1], 7.833, 0.002);
    EXPECT_EQ ((double) drag[2], 5.0);
    release (h);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HI_BOOST), 7.8f);
    EXPECT_EQ (store->getAutomatableValue (HI_BOOST_KHZ), 5.0f) << "10.29 kHz snaps to 10 kHz";
}
} // namespace
