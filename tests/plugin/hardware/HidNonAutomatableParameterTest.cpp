#include "plugin/hardware/HidNonAutomatableParameter.h"
#include "support/FakeClock.h"
#include "support/ParamsRecorder.h"
#include <gtest/gtest.h>

using namespace juce;

namespace
{
// A handle whose codes are vars, on a plain store with one non-automatable
// value. The unit's code for a value is its text in capitals, and a code from
// the unit reads back in small letters. Timers are fired by hand; the clock
// decides whether a resend is due.
struct VarHandleFixture : ::testing::Test
{
    FakeUnitClock clock;
    ParamsPlainStore plain { 0, 1 };
    VtParamsManager& store = plain.store;
    ParamsRecorder recorder;
    std::vector<var> written;
    std::unique_ptr<HidNonAutomatableParameter_VAR> handle;

    void SetUp() override
    {
        store.setNonAutomatableValue (nullptr, 0, "warm");
        store.addNonAutomatableListener (&recorder, 0, true);
        handle = std::make_unique<HidNonAutomatableParameter_VAR> (
            store, 0,
            [] (const var& raw) { return var (raw.toString().toLowerCase()); },
            [] (const var& value) { return std::optional<var> (value.toString().toUpperCase()); },
            [this] (uint8*, const var& code) { written.push_back (code); });
    }

    // The code the next report carries; void when nothing is pending.
    var send()
    {
        uint8 report[8] {};
        written.clear();

        if (! handle->sendIfNeeded (report))
            return {};

        return written.size() == 1 ? written.front() : var ("written " + String ((int) written.size()) + " times");
    }

    // A fresh var each time, as a report parser would make it.
    void unitShows (const var& code)
    {
        handle->setFromHardware (var (code));
        handle->deliverPendingChange();
    }

    void oneSecondPasses()
    {
        clock.advance (HidCodeExchangeResults::resendIntervalMs);
        handle->timerCallback();
    }
};
} // namespace

TEST_F (VarHandleFixture, AStoreValueGoesOutUntilTheUnitShowsAnEqualCode)
{
    EXPECT_EQ (send(), var ("WARM")) << "the current value is queued when the handle is made";
    EXPECT_EQ (send(), var()) << "sent once";

    unitShows ("WARM"); // another var object with the same value: the confirmation
    EXPECT_TRUE (recorder.events.empty()) << "a confirmation is not a change from the unit";
    oneSecondPasses();
    EXPECT_EQ (send(), var()) << "the echo check settled";
    EXPECT_FALSE (handle->isTimerRunning());
}

TEST_F (VarHandleFixture, AnUnconfirmedWriteIsResentAndOursShownLateIsNoTurn)
{
    send();
    unitShows ("WARM");
    store.setNonAutomatableValue (nullptr, 0, "cold");
    EXPECT_EQ (send(), var ("COLD"));
    store.setNonAutomatableValue (nullptr, 0, "mild");
    EXPECT_EQ (send(), var ("MILD"));

    unitShows ("COLD"); // the unit has not caught up yet
    EXPECT_TRUE (recorder.events.size() == 2 && recorder.events[1].var == var ("mild"))
        << recorder.events.size() << " events; only the store's own changes";
    oneSecondPasses();
    EXPECT_EQ (send(), var ("MILD")) << "resent after a second without the echo";

    unitShows ("MILD");
    oneSecondPasses();
    EXPECT_EQ (send(), var());
}

TEST_F (VarHandleFixture, CodesFromTheUnitReachTheStoreOnceByVarEquality)
{
    send();
    unitShows ("WARM");
    recorder.events.clear();

    unitShows ("HOT");
    unitShows ("HOT");
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (recorder.events[0].var, var ("hot"));
    EXPECT_EQ (store.getNonAutomatableValue (0), var ("hot"));

    // var equality holds across kinds: the number 5 and the text "5" are one code.
    unitShows (5);
    unitShows ("5");
    EXPECT_EQ (recorder.events.size(), 2u);

    // The unit showed the only reply of ours before the turns, so nothing of
    // ours is on its way and the turn needs no reply; the store telling the
    // handle what it just handed over sends nothing either.
    EXPECT_EQ (send(), var());
    store.setNonAutomatableValue (nullptr, 0, "5");
    EXPECT_EQ (send(), var());

    // A turn heard while a reply of ours is on its way goes out once more,
    // after it, and the reply shown late is no turn.
    store.setNonAutomatableValue (nullptr, 0, "cold");
    EXPECT_EQ (send(), var ("COLD"));
    unitShows ("MILD");
    EXPECT_EQ (send(), var ("MILD"));
    unitShows ("COLD");
    EXPECT_EQ (store.getNonAutomatableValue (0), var ("mild"));
    unitShows ("MILD");
    EXPECT_EQ (send(), var());
}
