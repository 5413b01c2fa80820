/*
 * Moves the handles of bands 1 and 2 on the full curve tree and reads the outcome back from the
 * store, the handle and the recorded gestures. A cutoff gets in by two routes, a pixel drag or a
 * write to the drag parameter, and the tests expect the same limits on both. The remaining tests
 * cover the double-click toggle and the two switches that make the band active.
 */
#include "plugin/chart/DigitalFilterHandle.h"
#include "ChartTreeFixture.h"

namespace
{
using DigitalFilterHandleTest = ChartTree;

TEST_F (DigitalFilterHandleTest, DragsStopAtTheCutoffRangeAndTheReleaseSnaps)
{
    struct Case
    {
        int band, param;
        float leftHz, rightHz;
    };
    // Both targets lie far outside the 1000 pixel chart, so a drag must end on the range edge
    // rather than at the chart's 10 or 35000 Hz.
    for (const auto& c : { Case { 1, HPF_FREQUENCY, 20.0f, 250.0f }, Case { 2, LPF_FREQUENCY, 1000.0f, 20000.0f } })
    {
        auto& h = handle (c.band);
        press (h);
        h.dragTo ({ 5000.0f, 17.0f });
        EXPECT_FLOAT_EQ (h.getXValue(), c.rightHz) << "band " << c.band;
        EXPECT_FLOAT_EQ (store->getAutomatableValue (c.param), c.rightHz) << "band " << c.band;
        h.dragTo ({ -5000.0f, 17.0f });
        EXPECT_FLOAT_EQ (h.getXValue(), c.leftHz) << "band " << c.band;
        release (h);
    }

    auto& hpf = handle (1);
    recorder.events.clear();
    press (hpf);
    setNa (HANDLE_X_DRAG_HPF, 87.34);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 87.34f);
    // Column of 87.34 Hz on the log axis: log10(8.734) / log10(3500) * 1000 is about 265.6, where
    // 3500 is 35000 / 10. The drag itself keeps the second decimal, and the release rounds it to
    // 87.3.
    hpf.dragTo ({ (float) std::log10 (87.34 / 10.0) / std::log10 (3500.0f) * chartWidth, 0.0f });
    release (hpf);
    EXPECT_NEAR (store->getAutomatableValue (HPF_FREQUENCY), 87.3f, 1.0e-4f);
    // The begin must be the first event and the end the last, so that every recorded value write
    // falls inside the gesture.
    EXPECT_EQ (recorder.events.front(), (ParamsEvent { ParamsEvent::gestureBegin, HPF_FREQUENCY }));
    EXPECT_EQ (recorder.events.back(), (ParamsEvent { ParamsEvent::gestureEnd, HPF_FREQUENCY }));
}

TEST_F (DigitalFilterHandleTest, ADragValueOutsideTheCutoffRangeIsHeldToIt)
{
    // No press comes first, so the limit has to hold for a bare parameter write too.
    setNa (HANDLE_X_DRAG_HPF, 400.0);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 250.0f) << "never 500";
    setNa (HANDLE_X_DRAG_HPF, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 250.0f);
}

TEST_F (DigitalFilterHandleTest, DoubleClickTogglesTheFilterUnlessOnABoxLineAndNeverAuditions)
{
    // With auditing off, the check for silent auditions further down would prove little.
    setNa (AUDITING_OPTION, true);
    set (HPF_FREQUENCY, 100.0f);
    auto& h = handle (1);
    const auto marker = h.getBounds().getCentre();

    // The filter starts disengaged, so two double-clicks give 1 and then 0. The box check at the
    // end relies on that final 0.
    for (float expected : { 1.0f, 0.0f })
    {
        recorder.events.clear();
        h.mouseDown (SyntheticMouse::press (*root, marker)); // the double-click's second press
        h.mouseDoubleClick (SyntheticMouse::at (*root, marker));
        EXPECT_FALSE (h.isTimerRunning());
        h.mouseUp (SyntheticMouse::press (*root, marker));
        EXPECT_EQ (store->getAutomatableValue (HPF_ENGAGE), expected);
        EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 2) << "one gesture for the press, one for the toggle";
    }
    for (const auto& e : auditions.events)
        EXPECT_EQ ((int) e.var, 0) << "no audition from a double-click";

    setNa (MOUSE_OVER_FILTER, 1);
    auto* box = h.getTextBox();
    // The line's bounds are relative to its box, so the box position is added to get a point in
    // the root.
    const auto upper = box->getLine (0)->getBounds().translated (box->getX(), box->getY()).getCentre().toFloat();
    h.mouseDoubleClick (SyntheticMouse::at (*root, upper));
    EXPECT_TRUE (box->getLine (0)->isBeingEdited());
    EXPECT_EQ (store->getAutomatableValue (HPF_ENGAGE), 0.0f);
    box->getLine (0)->hideEditor (true);
}

TEST_F (DigitalFilterHandleTest, TheFilterIsActiveOnlyWithEngageAndItsOrder)
{
    struct Case
    {
        float engage, hpfEngage;
        bool active;
    };
    // Both parameters are written in each case, so no case depends on what the previous one left
    // behind.
    for (const auto& c : { Case { 1.0f, 1.0f, true }, Case { 0.0f, 1.0f, false }, Case { 1.0f, 0.0f, false } })
    {
        set (HPF_ENGAGE, c.hpfEngage);
        set (ENGAGE, c.engage);
        EXPECT_EQ (handle (1).isActive(), c.active) << "ENGAGE " << c.engage << ", HPF ENGAGE " << c.hpfEngage;
    }
}
} // namespace
