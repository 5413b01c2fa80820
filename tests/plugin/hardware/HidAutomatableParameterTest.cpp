#include "plugin/hardware/HidAutomatableParameter.h"
#include "plugin/hardware/HidNonAutomatableParameter.h"
#include "plugin/hardware/UnitReport.h"
#include "support/FakeClock.h"
#include "support/StoreFixture.h"

using namespace juce;

namespace
{
// A handle on a real product store, wired the way the bridge wires it, with
// the recorder of StoreFixture and a clock moved by hand. Timers are fired by
// calling their callbacks: the clock decides, the test decides when to look.
struct HandleFixture : StoreFixture
{
    FakeUnitClock clock;
    std::unique_ptr<HidAutomatableParameter> handle;
    int index = LO_CUT;

    void make (int parameter)
    {
        index = parameter;
        const auto* control = UnitReport::findControl (parameter);
        handle = std::make_unique<HidAutomatableParameter> (
            *store, parameter,
            [parameter] (int raw) { return UnitReport::codeToValue (parameter, raw); },
            [parameter] (float v) { return UnitReport::valueToCode (parameter, v); },
            [control] (uint8* report, int code) { if (control != nullptr) UnitReport::writeCode (*control, report, code); });
        store->addAutomatableListener (handle.get(), parameter, true);
        handle->setFromValue (store->getAutomatableValue (parameter));
    }

    void SetUp() override
    {
        StoreFixture::SetUp();
        make (LO_CUT);
    }
    void TearDown() override
    {
        drop();
        StoreFixture::TearDown();
    }

    void drop()
    {
        if (handle != nullptr)
            store->removeAutomatableListener (handle.get(), index);
        handle.reset();
    }

    // The unit reports a code; the message thread then applies it.
    void unitShows (int code)
    {
        handle->setFromHardware (code);
        handle->deliverPendingChange();
    }

    void fireGestureTimer() { handle->timerCallback (HidAutomatableParameter::gestureCloseTimer); }
    void fireEchoTimer() { handle->timerCallback (HidAutomatableParameter::echoTimer); }

    // What the next report would carry for this handle: -1 when nothing is
    // written. The report answered shows 'shown' for the control.
    int send (int shown = 0xee)
    {
        UnitReport::Bytes b {};
        b.fill (0xee);
        const auto* control = UnitReport::findControl (index);
        if (control != nullptr)
            UnitReport::writeCode (*control, b.data(), shown);
        if (! handle->sendIfNeeded (b.data()))
            return -1;
        return control != nullptr ? UnitReport::readCode (*control, b.data()) : 0;
    }

    std::vector<ParamsEvent> eventsOf (int parameter) const
    {
        std::vector<ParamsEvent> result;
        for (auto& e : recorder.events)
            if (e.index == parameter)
                result.push_back (e);
        return result;
    }
};

using HidAutomatableParameterTest = HandleFixture;

struct GestureCase
{
    const char* label;
    std::vector<int> stepGapsMs; // time between consecutive unit steps
    int closesAfterLastMs;
};

std::ostream& operator<< (std::ostream& os, const GestureCase& c) { return os << c.label; }

class HidGestureTiming : public HandleFixture,
                         public ::testing::WithParamInterface<GestureCase>
{};
} // namespace

TEST_P (HidGestureTiming, GestureClosesAfterThreeTimesTheLastStepInterval)
{
    const auto& c = GetParam();
    handle->sendIfNeeded (UnitReport::Bytes {}.data()); // the first value goes out and is confirmed
    unitShows (0);

    int code = 10;
    unitShows (code);

    for (auto gap : c.stepGapsMs)
    {
        clock.advance (gap);
        fireGestureTimer(); // a timer waking early must not close it
        ASSERT_TRUE (handle->isGestureOpen()) << "closed before a step " << gap << " ms later";
        unitShows (++code);
    }

    const auto lastStep = clock.get();
    EXPECT_EQ (handle->getGestureDeadline() - lastStep, c.closesAfterLastMs);

    clock.advance (c.closesAfterLastMs - 1);
    fireGestureTimer();
    EXPECT_TRUE (handle->isGestureOpen()) << "closed 1 ms early";

    clock.advance (1);
    fireGestureTimer();
    EXPECT_FALSE (handle->isGestureOpen());

    // One gesture around every step, values in order.
    const auto events = eventsOf (LO_CUT);
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, ParamsEvent::gestureBegin);
    EXPECT_EQ (events.back().kind, ParamsEvent::gestureEnd);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 1);
    EXPECT_FLOAT_EQ (events[events.size() - 2].value, UnitReport::codeToValue (LO_CUT, code));
}

INSTANTIATE_TEST_SUITE_P (Table, HidGestureTiming, ::testing::Values (GestureCase { "one step closes after 300 ms", {}, 300 }, GestureCase { "steps 50 ms apart close 150 ms after the last", { 50, 50, 50 }, 150 }, GestureCase { "steps 20 ms apart close 100 ms after the last", { 20, 20 }, 100 }, GestureCase { "steps 250 ms apart close 750 ms after the last", { 250, 250 }, 750 }, GestureCase { "a slow turn is capped at 1000 ms", { 290, 400 }, 1000 }));

TEST_F (HidAutomatableParameterTest, AStepAfterTheGestureClosedOpensANewOne)
{
    handle->sendIfNeeded (UnitReport::Bytes {}.data());
    unitShows (0);

    unitShows (55);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (LO_CUT), 5.5f);
    clock.advance (300);
    fireGestureTimer();
    unitShows (56);

    const std::vector<ParamsEvent> expected {
        { ParamsEvent::gestureBegin, LO_CUT }, { ParamsEvent::change, LO_CUT, 55 * 0.1f }, { ParamsEvent::gestureEnd, LO_CUT }, { ParamsEvent::gestureBegin, LO_CUT }, { ParamsEvent::change, LO_CUT, 56 * 0.1f }
    };
    EXPECT_EQ (eventsOf (LO_CUT), expected);
}

TEST_F (HidAutomatableParameterTest, DestroyedWithItsGestureOpenItEndsIt)
{
    handle->sendIfNeeded (UnitReport::Bytes {}.data());
    unitShows (0);
    unitShows (30);
    ASSERT_EQ (store->getGestureCount (LO_CUT), 1);

    drop();
    EXPECT_EQ (store->getGestureCount (LO_CUT), 0) << "a host would be left holding the gesture";
    EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), 1);
}

TEST_F (HidAutomatableParameterTest, StoreChangeIsSentOnceAndResentUntilEchoed)
{
    EXPECT_EQ (send(), 0) << "the value at start is pending";
    EXPECT_EQ (send(), -1) << "a value is taken once";

    drag (LO_CUT, 4.1f);
    EXPECT_EQ (send(), 41);
    drag (LO_CUT, 4.2f);
    drag (LO_CUT, 4.2f); // the value it saw last: nothing new
    EXPECT_EQ (send(), 42);
    EXPECT_EQ (send(), -1);

    unitShows (41); // our earlier write, shown late, while 42 awaits confirmation
    EXPECT_FLOAT_EQ (store->getAutomatableValue (LO_CUT), 4.2f) << "a stale unit code was applied";

    clock.advance (999);
    fireEchoTimer();
    EXPECT_EQ (send(), -1) << "resent before the interval";
    clock.advance (1);
    fireEchoTimer();
    EXPECT_EQ (send(), 42) << "not resent after 1000 ms without echo";

    handle->setFromHardware (42); // the echo
    clock.advance (1000);
    fireEchoTimer();
    EXPECT_EQ (send(), -1) << "resent although echoed";
    EXPECT_EQ (handle->getCodes().getAwaited(), HidCodeExchange::none);
    EXPECT_EQ (recorder.count (ParamsEvent::change), 3) << "the three drags only; nothing came from the unit";
}

// Which codes from the unit are a turn on it: those the plug-in cannot have
// caused. Ours can come late, however late, from reports made before the unit
// took our latest write, and so can the code a report showed when a write left
// in its reply, until the unit shows a later one; anything else is the user's,
// heard at once, and sent again after our writes still on their way.
namespace
{
struct ArrivalCase
{
    struct Step
    {
        enum Kind
        {
            edit,     // the store's value becomes 'number' (no send)
            send,     // a report showing the code 'number' is answered
            unitShows // a report shows the code 'number'
        } kind;
        float number;
    };

    const char* label;
    std::vector<Step> steps;
    bool heard; // the handle opened a gesture: a turn
    float storeValue;
    int awaited; // after the steps
    int resent;  // what goes out a second later, -1 nothing
};

std::ostream& operator<< (std::ostream& os, const ArrivalCase& c) { return os << c.label; }

class HidArrival : public HandleFixture,
                   public ::testing::WithParamInterface<ArrivalCase>
{};
} // namespace

TEST_P (HidArrival, OnlyACodeThePlugInCannotHaveCausedIsATurn)
{
    using S = ArrivalCase::Step;
    const auto& c = GetParam();

    for (const auto& step : c.steps)
    {
        switch (step.kind)
        {
            case S::edit: drag (LO_CUT, step.number); break;
            case S::send: send ((int) step.number); break;
            case S::unitShows: unitShows ((int) step.number); break;
        }
    }

    EXPECT_EQ (handle->isGestureOpen(), c.heard);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (LO_CUT), c.storeValue);
    EXPECT_EQ (handle->getCodes().getAwaited(), c.awaited);
    clock.advance (1000);
    fireEchoTimer();
    EXPECT_EQ (send(), c.resent);
}

using Step = ArrivalCase::Step;
// Each case but the first starts settled: our 0 went out and the unit showed it.
INSTANTIATE_TEST_SUITE_P (
    Table, HidArrival,
    ::testing::Values (
        // clang-format off
        ArrivalCase { "the code a report showed as our first write left, shown again before the unit took it",
                      { { Step::send, 77 }, { Step::unitShows, 77 } }, false, 0.0f, 0, 0 },
        ArrivalCase { "a code never sent, while our write awaits its echo: heard, and sent after the write",
                      { { Step::send, 0 }, { Step::unitShows, 0 }, { Step::edit, 4.2f }, { Step::send, 0 }, { Step::unitShows, 13 } }, true, 1.3f, 13, 13 },
        ArrivalCase { "our earlier write, shown late",
                      { { Step::send, 0 }, { Step::unitShows, 0 }, { Step::edit, 4.1f }, { Step::send, 0 }, { Step::edit, 4.2f }, { Step::send, 0 }, { Step::unitShows, 41 } }, false, 4.2f, 42, 42 },
        ArrivalCase { "an earlier code of ours after the unit showed our latest: a turn at once",
                      { { Step::send, 0 }, { Step::unitShows, 0 }, { Step::edit, 4.1f }, { Step::send, 0 }, { Step::edit, 4.2f }, { Step::send, 41 }, { Step::unitShows, 42 }, { Step::unitShows, 41 } }, true, 4.1f, -1, -1 },
        ArrivalCase { "a turn while a newer value of ours waits to go out: the turn replaces it",
                      { { Step::send, 0 }, { Step::unitShows, 0 }, { Step::edit, 4.2f }, { Step::send, 0 }, { Step::edit, 4.5f }, { Step::unitShows, 13 } }, true, 1.3f, 13, 13 }
        // clang-format on
        ));

TEST_F (HidAutomatableParameterTest, EchoCheckNeverOverwritesOrClearsANewerValue)
{
    send();
    unitShows (0);

    // Unanswered, and meanwhile the store moved on: the newer value goes out,
    // not a stale re-queue.
    drag (LO_CUT, 1.0f);
    EXPECT_EQ (send(), 10);
    drag (LO_CUT, 2.0f);
    clock.advance (1000);
    fireEchoTimer();
    EXPECT_EQ (send(), 20);

    // Re-queued; the store moves again; then the unit shows the re-queued code.
    // Settling may drop its own re-queue only, never the newer value.
    clock.advance (1000);
    fireEchoTimer();
    drag (LO_CUT, 3.0f);
    handle->setFromHardware (20);
    fireEchoTimer();
    EXPECT_EQ (send(), 30);
}

TEST_F (HidAutomatableParameterTest, AWriteOfTheCodeTheUnitShowsSettlesWithoutAnEcho)
{
    send();
    unitShows (0);
    unitShows (50); // from the unit: 5.0
    drag (LO_CUT, 4.0f);
    drag (LO_CUT, 5.0f); // back to what the unit shows
    EXPECT_EQ (send(), 50);
    clock.advance (1000);
    fireEchoTimer();
    EXPECT_EQ (send(), -1);
    EXPECT_EQ (handle->getCodes().getAwaited(), HidCodeExchange::none);

    // The same settle with a newer value pending: that one still goes out.
    drag (LO_CUT, 4.0f);
    drag (LO_CUT, 5.0f);
    EXPECT_EQ (send(), 50);
    drag (LO_CUT, 6.0f);
    clock.advance (1000);
    fireEchoTimer();
    EXPECT_EQ (send(), 60) << "the settle dropped a value it had not queued";
}

TEST_F (HidAutomatableParameterTest, NonFiniteValueMakesNothingPending)
{
    send();
    store->setAutomatableValue (nullptr, LO_CUT, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (send(), -1);
    store->setAutomatableValue (nullptr, LO_CUT, std::numeric_limits<float>::infinity());
    EXPECT_EQ (send(), -1);
}

// A reply carries every control, so one asked for by a value the unit does not
// have would put back a knob the user is turning.
TEST_F (HidAutomatableParameterTest, DigitalValueAsksForNoReplyAndWritesNothing)
{
    drop();
    make (THD);
    UnitReport::Bytes b {};
    const auto before = b;
    EXPECT_FALSE (handle->sendIfNeeded (b.data())) << "the value it was made with";
    store->setAutomatableValue (nullptr, THD, 40.0f);
    EXPECT_FALSE (handle->sendIfNeeded (b.data())) << "a change of it";
    handle->forceSend (b.data());
    EXPECT_EQ (b, before);
    EXPECT_FALSE (handle->isTimerRunning (HidAutomatableParameter::echoTimer));
}

TEST_F (HidAutomatableParameterTest, QuantizeHandleGoesToTheStoreAsABool)
{
    HidNonAutomatableParameter q (
        *store, QUANTIZE_KNOBS,
        [] (int32 raw) { return var (UnitReport::codeToQuantize (raw)); },
        [] (const var& v) { return std::optional<int32> (UnitReport::quantizeToCode ((bool) v)); },
        [] (uint8* r, int32 c) { UnitReport::writeQuantizeCode (r, c); });

    UnitReport::Bytes b {};
    EXPECT_TRUE (q.sendIfNeeded (b.data())) << "the current value is queued when made";
    EXPECT_EQ ((int) b[11], 0);

    q.setFromHardware (0); // echo of false
    q.setFromHardware (8);
    q.deliverPendingChange();
    const auto v = store->getNonAutomatableValue (QUANTIZE_KNOBS);
    EXPECT_TRUE (v.isBool()) << v.toString();
    EXPECT_TRUE ((bool) v);

    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, false);
    EXPECT_TRUE (q.sendIfNeeded (b.data()));
    EXPECT_EQ ((int) b[11], 0);
    b[11] = 0xff;
    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    EXPECT_TRUE (q.sendIfNeeded (b.data()));
    EXPECT_EQ ((int) b[11], 0xff) << "only bit 0x08 may change";
}
