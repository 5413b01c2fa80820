#include "support/ScheduleShards.h"
#include "support/UnitLinkFixture.h"
#include "support/UnitLinkSchedule.h"
#include <set>
#include "plugin/shared/CommandIds.h"
#include "library/params/VtDawParameter.h"

using namespace juce;

namespace
{
using KVQqHidBridgeTest = UnitLinkFixture;

constexpr int loBoostByte = 12, loCutByte = 13, hiCutByte = 15, gainByte = 17;

void command (KVQqPluginInstance& p, const Identifier& id)
{
    p.unhandledCommand (std::make_unique<VtCommand> (id));
}

// A bridge's own state settles on the message thread.
void settle (KVQqPluginInstance& p)
{
    if (auto* b = p.getHidBridge())
        b->deliverPendingChanges();
    ProcessorFixture::settle (p);
}
} // namespace

TEST_F (KVQqHidBridgeTest, AControlMovedOnTheUnitReachesStoreAndHostInsideATimedGesture)
{
    auto unit = attach (1001);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, loCutByte, 0)) << "the initial push";
    ASSERT_TRUE (manualReports (*unit));

    unit->clearOutputs();
    HostRecorder host;
    ParamsRecorder store;
    p.juce::AudioProcessor::addListener (&host);
    p.getProductParams().addAutomatableListener (&store, LO_CUT, true);

    unit->setControl (unitControl (loCutByte), 55);
    ASSERT_TRUE (report (*unit));
    ASSERT_TRUE (waitFor ([&] { return store.count (ParamsEvent::change) > 0; }));
    EXPECT_FLOAT_EQ (p.getProductParams().getAutomatableValue (LO_CUT), 5.5f);
    auto* hostParam = dynamic_cast<VtDawParameter*> (p.getProductParams().getHostParameter (LO_CUT));
    ASSERT_NE (hostParam, nullptr);
    EXPECT_FLOAT_EQ (hostParam->getRealValue(), 5.5f);

    // Open until the clock says the control has been still long enough.
    EXPECT_EQ (host.kindsOf (LO_CUT), "bv");
    clock.advance (300);
    ASSERT_TRUE (waitFor ([&] { return store.count (ParamsEvent::gestureEnd) == 1; }));
    EXPECT_EQ (host.kindsOf (LO_CUT), "bve");

    // A code from the unit is not sent back to it.
    ASSERT_TRUE (report (*unit));
    for (auto& r : replies (*unit))
        EXPECT_EQ ((int) r.payloadByte (loCutByte), 55);

    p.getProductParams().removeAutomatableListener (&store, LO_CUT);
    p.juce::AudioProcessor::removeListener (&host);
}

// A linked unit that reports only when asked and holds the plug-in's writes
// back until the test lets them through: its echoes come as late as wanted.
namespace
{
struct UnitHoldingItsEcho : UnitLinkFixture
{
    HidVirtualUnit::Ptr unit;
    KVQqPluginInstance* processor = nullptr;

    void SetUp() override
    {
        unit = attach (1005);
        processor = &addProcessor();
        ASSERT_TRUE (connect (*processor));
        ASSERT_TRUE (manualReports (*unit));
        unit->setWriteMode (HidVirtualUnit::WriteMode::hold);
    }
};
} // namespace

// Meanwhile the user turns the knob. The turn is heard and wins: the write is
// not sent again.
TEST_F (UnitHoldingItsEcho, AKnobTurnedWhileAWriteAwaitsItsEchoIsHeardAndTheWriteStops)
{
    auto& p = *processor;
    HostRecorder host;
    p.juce::AudioProcessor::addListener (&host);
    ProcessorFixture::edit (p, LO_CUT, 3.0f);
    ASSERT_TRUE (report (*unit));
    ASSERT_TRUE (report (*unit));
    ASSERT_EQ ((int) unit->getPayloadByte (loCutByte), 0) << "the write is held";

    unit->setControl (unitControl (loCutByte), 55);
    ASSERT_TRUE (report (*unit));
    ASSERT_TRUE (waitFor ([&] { return p.getProductParams().getAutomatableValue (LO_CUT) == 5.5f; }))
        << "the turn was thrown away; the plug-in awaits " << p.getHidBridge()->getHandle (LO_CUT)->getCodes().getAwaited();
    EXPECT_EQ (host.kindsOf (LO_CUT), "bvebv") << "the edit, then the turn as a gesture of its own";

    unit->clearOutputs();
    clock.advance (1000);
    fireEchoChecks (p);
    ASSERT_TRUE (report (*unit));
    for (auto& r : replies (*unit))
        EXPECT_NE ((int) r.payloadByte (loCutByte), 30) << "the write was sent again over the turn";
    EXPECT_EQ ((int) unit->getPayloadByte (loCutByte), 55);

    p.juce::AudioProcessor::removeListener (&host);
}

// Two writes held back, then shown one after the other: the first is the
// plug-in's own, late, and no turn.
TEST_F (UnitHoldingItsEcho, AnEarlierWriteTheUnitShowsLateIsNoTurn)
{
    auto& p = *processor;
    ParamsRecorder store;
    p.getProductParams().addAutomatableListener (&store, LO_CUT, true);
    ProcessorFixture::edit (p, LO_CUT, 3.0f);
    ASSERT_TRUE (report (*unit));
    ProcessorFixture::edit (p, LO_CUT, 4.0f);
    ASSERT_TRUE (report (*unit));
    const auto edits = store.events;

    auto* handle = p.getHidBridge()->getHandle (LO_CUT);
    ASSERT_TRUE (unit->releaseHeldReply());
    ASSERT_EQ ((int) unit->getPayloadByte (loCutByte), 30);
    ASSERT_TRUE (report (*unit));
    p.getHidBridge()->deliverPendingChanges();
    EXPECT_EQ (store.events, edits) << "the late 3.0 was taken for a turn";
    EXPECT_EQ (handle->getCodes().getAwaited(), 40);

    ASSERT_TRUE (unit->releaseHeldReply());
    ASSERT_TRUE (report (*unit));
    p.getHidBridge()->deliverPendingChanges();
    EXPECT_EQ (store.events, edits);
    EXPECT_EQ (handle->getCodes().getAwaited(), HidCodeExchange::none) << "the echo of 4.0";
    EXPECT_FLOAT_EQ (p.getProductParams().getAutomatableValue (LO_CUT), 4.0f);

    p.getProductParams().removeAutomatableListener (&store, LO_CUT);
}

// A step up and back, the step's reply held by the unit and the step back's
// lost: the unit shows the value the plug-in stepped back to while the step is
// still on its way, and the check keeps watching; once the unit takes the
// step, the value goes again.
TEST_F (UnitHoldingItsEcho, AStepUpAndBackWhoseLastReplyIsLostEndsWhereItSteppedBack)
{
    auto& p = *processor;
    ProcessorFixture::edit (p, LO_CUT, 3.0f);
    ASSERT_TRUE (report (*unit)); // held
    unit->setWriteMode (HidVirtualUnit::WriteMode::ignore);
    ProcessorFixture::edit (p, LO_CUT, 0.0f);
    ASSERT_TRUE (report (*unit)); // lost
    unit->setWriteMode (HidVirtualUnit::WriteMode::adopt);

    // The unit shows 0, the plug-in's value, for longer than a resend interval.
    for (int i = 0; i < 3; ++i)
    {
        clock.advance (1000);
        fireEchoChecks (p);
        ASSERT_TRUE (report (*unit));
    }

    ASSERT_TRUE (unit->releaseHeldReply());
    ASSERT_EQ ((int) unit->getPayloadByte (loCutByte), 30);
    for (int i = 0; i < 3 && unit->getPayloadByte (loCutByte) != 0; ++i)
    {
        ASSERT_TRUE (report (*unit));
        clock.advance (1000);
        fireEchoChecks (p);
    }
    ASSERT_TRUE (report (*unit));

    EXPECT_EQ ((int) unit->getPayloadByte (loCutByte), 0) << "the unit kept the step the plug-in took back";
    EXPECT_EQ (p.getProductParams().getAutomatableValue (LO_CUT), 0.0f);
}

TEST_F (KVQqHidBridgeTest, AStoreChangeLeavesWithTheNextReportAndEndsWithTheEcho)
{
    auto unit = attach (1002);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, gainByte, 80));

    struct Case
    {
        int parameter;
        float value;
        int byte;
        int code;
    };
    const Case cases[] { { LO_BOOST, 3.7f, loBoostByte, 37 }, { GAIN, -3.5f, gainByte, 45 }, { HI_CUT, 8.8f, hiCutByte, 27 } };

    for (auto& c : cases)
    {
        ProcessorFixture::edit (p, c.parameter, c.value);
        EXPECT_TRUE (unitShows (*unit, c.byte, c.code)) << AutomatableParamNames[c.parameter] << " " << c.value
                                                        << " -> unit shows " << (int) unit->getPayloadByte (c.byte);
        auto* handle = p.getHidBridge()->getHandle (c.parameter);
        EXPECT_TRUE (waitFor ([&] { return handle->getCodes().getAwaited() == HidCodeExchange::none; }))
            << AutomatableParamNames[c.parameter] << " still awaits its echo";
    }

    // Settled: nothing pending, so the unit gets no more control replies.
    pump();
    unit->clearOutputs();
    const int reportsBefore = unit->getNumReportsDelivered();
    ASSERT_TRUE (waitFor ([&] { return unit->getNumReportsDelivered() > reportsBefore + 5; }));
    EXPECT_TRUE (replies (*unit).empty());
}

// A reply the unit never takes: lost on the bus (the write completes), or a
// write that fails (the platform says so). The unit keeps showing its old
// code for as long as it likes; that is never a turn. A failed write goes
// again with the next report, a lost one a second after the last reply that
// carried it, until the unit shows it.
namespace
{
struct UntakenReplyCase
{
    const char* label;
    HidVirtualUnit::WriteMode mode;
    int resendAfterMs; // once the unit takes writes again
};

std::ostream& operator<< (std::ostream& os, const UntakenReplyCase& c) { return os << c.label; }

struct UntakenReply : UnitLinkFixture, ::testing::WithParamInterface<UntakenReplyCase>
{
};
} // namespace

TEST_P (UntakenReply, IsSentAgainUntilTheUnitShowsItAndItsOldCodeIsNeverATurn)
{
    const auto& c = GetParam();
    auto unit = attach (1003);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, gainByte, 80));
    ASSERT_TRUE (manualReports (*unit));

    HostRecorder host;
    p.juce::AudioProcessor::addListener (&host);
    unit->setWriteMode (c.mode);
    ProcessorFixture::edit (p, LO_BOOST, 3.7f);
    ASSERT_TRUE (report (*unit));

    // Ten seconds of reports showing the unit's old code, resends failing.
    for (int i = 0; i < 100; ++i)
    {
        clock.advance (100);
        fireEchoChecks (p);
        ASSERT_TRUE (report (*unit));
    }
    settle (p);
    EXPECT_FLOAT_EQ (p.getProductParams().getAutomatableValue (LO_BOOST), 3.7f) << "the unit's old code was heard as a turn";
    EXPECT_EQ (host.kindsOf (LO_BOOST), "bve") << "the edit's own gesture only";
    ASSERT_EQ ((int) unit->getPayloadByte (loBoostByte), 0);

    // The failure of the last write may be told after its report was answered.
    unit->setWriteMode (HidVirtualUnit::WriteMode::adopt);
    clock.advance (c.resendAfterMs);
    fireEchoChecks (p);
    for (int i = 0; i < 3 && unit->getPayloadByte (loBoostByte) != 37; ++i)
        ASSERT_TRUE (report (*unit));
    EXPECT_EQ ((int) unit->getPayloadByte (loBoostByte), 37) << "not sent again";
    ASSERT_TRUE (report (*unit));
    settle (p);
    EXPECT_EQ (p.getHidBridge()->getHandle (LO_BOOST)->getCodes().getAwaited(), HidCodeExchange::none);
    EXPECT_EQ (host.kindsOf (LO_BOOST), "bve");

    // Settled: nothing more goes out.
    unit->clearOutputs();
    clock.advance (1000);
    fireEchoChecks (p);
    ASSERT_TRUE (report (*unit));
    EXPECT_TRUE (replies (*unit).empty());

    p.juce::AudioProcessor::removeListener (&host);
}

INSTANTIATE_TEST_SUITE_P (Table, UntakenReply,
                          ::testing::Values (UntakenReplyCase { "lost on the bus", HidVirtualUnit::WriteMode::ignore, 1000 },
                                             UntakenReplyCase { "a write that fails, sent again at once", HidVirtualUnit::WriteMode::fail, 0 }));

TEST_F (KVQqHidBridgeTest, ADigitalChangeSendsTheUnitNothingAndAUnitChangeAnswersWithTheReportUnchangedButItsMarkers)
{
    auto unit = attach (1004);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, gainByte, 80));
    pump();

    ASSERT_TRUE (manualReports (*unit)); // one report at a time, so a reply answers a known one
    unit->clearOutputs();
    ProcessorFixture::edit (p, THD, 40.0f);
    ProcessorFixture::edit (p, MAKEUP, 3.0f);
    ASSERT_TRUE (report (*unit));
    EXPECT_TRUE (replies (*unit).empty()) << "a reply for values the unit does not have";

    // A value of the unit's: every other byte as the report showed it.
    ProcessorFixture::edit (p, GAIN, 1.0f);
    const auto sent = unit->getPayload();
    ASSERT_TRUE (report (*unit));
    const auto out = replies (*unit);
    ASSERT_EQ (out.size(), 1u);

    const auto& r = out.front();
    for (int i = 1; i < UnitReport::size; ++i)
        if (i != UnitReport::replyFlagByte && i != gainByte)
            EXPECT_EQ ((int) r.payloadByte (i), (int) sent[(size_t) i]) << "byte " << i;
    EXPECT_EQ ((int) r.payloadByte (gainByte), 90);
    EXPECT_EQ ((int) r.payloadByte (0), 6);
    EXPECT_EQ ((int) r.payloadByte (UnitReport::replyFlagByte), 0xff);
}

TEST_F (KVQqHidBridgeTest, TheInitialPushCarriesEveryControlAndQuantizeOnlyForNewerFirmware)
{
    struct Case
    {
        uint8 firmware;
        bool quantizeSent;
    };

    for (auto c : { Case { 0x12, true }, Case { 0x11, false } })
    {
        auto unit = attach (2000 + c.firmware, c.firmware);
        unit->setReportPeriodMs (0);
        // The unit already shows the plug-in's values, and QUANTIZE is set on
        // the unit but off in the plug-in.
        unit->setFlags (UnitReport::engageFlag | UnitReport::quantizeFlag);
        unit->setControl (unitControl (gainByte), 80);

        auto& p = addProcessor (2000 + c.firmware);

        // One report at a time, and only once the unit is open and the last
        // one was answered: a second report queued behind the first would
        // make the push before the phase could be seen.
        int polls = 0;
        ASSERT_TRUE (waitFor ([&] {
            if (++polls % 20 == 0)
            {
                if (unit->getNumOpenHandles() == 0)
                    p.getUnitClaim().timerCallback();
                else if (p.getHidBridge() != nullptr && p.getHidBridge()->getPhase() == awaitingFirstReport && unit->isCaughtUp())
                    unit->pushReport();
            }
            return p.getHidBridge() != nullptr && p.getHidBridge()->getPhase() == initialPush;
        })) << "firmware "
            << (int) c.firmware;

        unit->clearOutputs();
        unit->pushReport();
        ASSERT_TRUE (waitFor ([&] { return ! replies (*unit).empty(); }));

        const auto push = replies (*unit).front();
        EXPECT_EQ ((int) push.payloadByte (UnitReport::replyFlagByte), 0xff);
        EXPECT_EQ ((int) push.payloadByte (gainByte), 80);
        EXPECT_EQ ((int) push.payloadByte (UnitReport::flagsByte) & UnitReport::quantizeFlag,
                   c.quantizeSent ? 0 : UnitReport::quantizeFlag)
            << "firmware " << (int) c.firmware;

        for (auto& control : UnitReport::getControls())
            EXPECT_FALSE (p.getHidBridge()->getHandle (control.parameter)->getCodes().isPending())
                << AutomatableParamNames[control.parameter] << " was not in the push";

        processors.clear();
        bus.detach (*unit);
    }
}

TEST_F (KVQqHidBridgeTest, KeepAlivesGoToNewerFirmwareOnlyAfterAQuietSpell)
{
    struct Case
    {
        uint8 firmware;
        bool keepAlives;
    };

    for (auto c : { Case { 0x12, true }, Case { 0x11, false } })
    {
        auto unit = attach (3000 + c.firmware, c.firmware);
        auto& p = addProcessor (3000 + c.firmware);
        ASSERT_TRUE (connect (p));

        // The first report gets no reply of its own, so newer firmware is sent
        // a keep-alive at once (the stamp starts as "never").
        const auto outputs = unit->getOutputs();
        ASSERT_FALSE (outputs.empty());
        EXPECT_EQ (isKeepAlive (outputs.front()), c.keepAlives) << "firmware " << (int) c.firmware;

        auto reportsFromNow = [&] (int n) {
            const int target = unit->getNumReportsDelivered() + n;
            return waitFor ([&] { return unit->getNumReportsDelivered() >= target; });
        };

        // Quiet for exactly 100 ms: nothing; a millisecond more: a keep-alive.
        unit->clearOutputs();
        clock.advance (100);
        ASSERT_TRUE (reportsFromNow (5));
        pump();
        EXPECT_EQ (unit->getNumOutputs(), 0);

        clock.advance (1);
        if (c.keepAlives)
        {
            ASSERT_TRUE (unit->waitForOutputs (1, patienceMs));
            EXPECT_TRUE (isKeepAlive (unit->getOutputs().front()));
            pump();
            EXPECT_EQ (unit->getNumOutputs(), 1) << "one keep-alive per quiet spell";
        }
        else
        {
            ASSERT_TRUE (reportsFromNow (5));
            pump();
            EXPECT_EQ (unit->getNumOutputs(), 0) << "firmware 1.1 got something";
        }

        processors.clear();
        bus.detach (*unit);
    }
}

TEST_F (KVQqHidBridgeTest, ResetAndPresetLoadHoldTheUnitThenPushOnce)
{
    auto unit = attach (4001);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));

    auto& s = p.getProductParams();
    ProcessorFixture::edit (p, SNAPSHOT, 2.0f);
    ProcessorFixture::settle (p); // the recall of that snapshot
    ProcessorFixture::edit (p, LO_BOOST, 5.0f);
    ProcessorFixture::edit (p, GAIN, 3.0f);
    ProcessorFixture::edit (p, HI_CUT, 8.8f);
    ASSERT_TRUE (unitShows (*unit, hiCutByte, 27));
    ASSERT_TRUE (unitShows (*unit, gainByte, 110));
    ASSERT_TRUE (unitShows (*unit, loBoostByte, 50));
    const auto snapshot = s.getAutomatableValue (SNAPSHOT);

    // No report in the bridge's hands while the hold begins: a reply it made
    // in the running phase would carry part of the change.
    ASSERT_TRUE (manualReports (*unit));

    // A preset with those values, saved now, to load after the reset.
    const auto preset = home.getFolder().getChildFile ("p.vtrp");
    ProcessorFixture::writeBytes (preset, ProcessorFixture::stateOf (p));

    std::vector<int> codes;
    struct CodeLog : VtParamsManager::NonAutomatableParamListener
    {
        std::vector<int>& c;
        explicit CodeLog (std::vector<int>& v) : c (v) {}
        void nonAutomatableParamChanged (int, const var& v) override { c.push_back ((int) v); }
    } log { codes };
    s.addNonAutomatableListener (&log, ACCESSIBILITY_COMMAND, true);

    unit->clearOutputs();
    command (p, CommandIds::resetPreset);
    EXPECT_EQ (codes, (std::vector<int> { 4, 0 }));
    EXPECT_EQ (s.getAutomatableValue (SNAPSHOT), snapshot);

    ASSERT_TRUE (report (*unit));
    ASSERT_EQ (replies (*unit).size(), 1u);
    auto first = replies (*unit).front();
    EXPECT_EQ ((int) first.payloadByte (loBoostByte), 0);
    EXPECT_EQ ((int) first.payloadByte (gainByte), 80);
    EXPECT_EQ ((int) first.payloadByte (hiCutByte), 0) << "the push must carry every change at once";

    ASSERT_TRUE (report (*unit));
    unit->clearOutputs();
    ASSERT_TRUE (p.loadPresetFile (preset));
    ASSERT_TRUE (report (*unit));
    ASSERT_EQ (replies (*unit).size(), 1u);
    first = replies (*unit).front();
    EXPECT_EQ ((int) first.payloadByte (loBoostByte), 50);
    EXPECT_EQ ((int) first.payloadByte (gainByte), 110);
    EXPECT_EQ ((int) first.payloadByte (hiCutByte), 27);

    s.removeNonAutomatableListener (&log, ACCESSIBILITY_COMMAND);
}

TEST_F (KVQqHidBridgeTest, RevertGivesTheUnitBackItsSettingsAtConnection)
{
    auto unit = attach (0x01020304);
    unit->setControl (unitControl (loBoostByte), 20);
    unit->setControl (unitControl (gainByte), 100);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, loBoostByte, 0)) << "the plug-in's values are pushed first";
    settle (p);
    ASSERT_EQ (p.getProductParams().getAutomatableValue (LO_BOOST), 0.0f);
    ASSERT_TRUE (manualReports (*unit));

    unit->clearOutputs();
    command (p, CommandIds::revertHardwareSettings);
    ASSERT_TRUE (report (*unit));
    ASSERT_EQ (replies (*unit).size(), 1u);
    const auto echo = replies (*unit).front();
    EXPECT_EQ ((int) echo.payloadByte (loBoostByte), 20);
    EXPECT_EQ ((int) echo.payloadByte (gainByte), 100);
    EXPECT_EQ ((int) echo.payloadByte (UnitReport::replyFlagByte), 0x04) << "a revert keeps the first report's byte 4";

    // Each control reaches the store in a message of its own.
    settle (p);
    EXPECT_FLOAT_EQ (p.getProductParams().getAutomatableValue (LO_BOOST), 2.0f);
    EXPECT_FLOAT_EQ (p.getProductParams().getAutomatableValue (GAIN), 2.0f);
    EXPECT_EQ ((int) unit->getPayloadByte (loBoostByte), 20);
}

TEST_F (KVQqHidBridgeTest, RequestsBeforeTheFirstReportChangeNothing)
{
    auto unit = attach (5001);
    unit->setControl (unitControl (gainByte), 100);
    auto& p = addProcessor (5001);

    // Serial learnt with reports flowing; then one report at a time.
    ASSERT_TRUE (waitFor ([&] {
        const auto list = p.getUnitManager()->getConnectionList();
        return list.size() == 1 && list[0].serialNumber == 5001 && list[0].status == KVQqHidManager::ConnectionInfo::idle;
    }));
    unit->setReportPeriodMs (0);

    int polls = 0;
    ASSERT_TRUE (waitFor ([&] {
        if (! isConnected (p) && ++polls % 20 == 0)
            p.getUnitClaim().timerCallback();
        return isConnected (p);
    }));

    // Phase 0: a revert would send the all-zero first report, a hold would skip the firmware read.
    command (p, CommandIds::revertHardwareSettings);
    command (p, CommandIds::resetPreset);
    EXPECT_EQ (p.getHidBridge()->getPhase(), awaitingFirstReport);

    unit->pushReport();
    ASSERT_TRUE (waitFor ([&] { return p.getHidBridge()->getPhase() == initialPush; }));
    EXPECT_FLOAT_EQ (p.getHidBridge()->getFirmwareVersion(), 1.2f);
    unit->pushReport();
    ASSERT_TRUE (waitFor ([&] { return ! replies (*unit).empty(); }));
    EXPECT_EQ ((int) replies (*unit).front().payloadByte (gainByte), 80) << "the push, not a revert";
}

TEST_F (KVQqHidBridgeTest, AnUnpluggedUnitIsReclaimedOnItsReturnAndGivenTheCurrentValues)
{
    auto unit = attach (6001);
    unit->setMeter (0, -120);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (waitFor ([&] { return (double) p.getProductParams().getNonAutomatableValue (HARDWARE_IN_LEVEL_L) == (double) (-120 * 0.1f); }));
    ASSERT_EQ ((int64) p.getProductParams().getNonAutomatableValue (CONNECTED_DEV_SN), (int64) 6001);

    bus.detach (*unit);
    ASSERT_TRUE (waitFor ([&] { settle (p); return ! isConnected (p); }));
    EXPECT_EQ ((double) p.getProductParams().getNonAutomatableValue (HARDWARE_IN_LEVEL_L), -100.0);

    ProcessorFixture::edit (p, LO_CUT, 6.1f); // changed while the unit is away
    bus.reattach (*unit);
    ASSERT_TRUE (connect (p));
    EXPECT_TRUE (unitShows (*unit, loCutByte, 61));
}

TEST_F (KVQqHidBridgeTest, AQuickReplugWithoutRescanLeavesNoStaleBridgeListening)
{
    auto unit = attach (6002);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));

    for (int round = 0; round < 3; ++round)
    {
        bus.detach (*unit);
        bus.reattach (*unit);
        ASSERT_TRUE (connect (p)) << "round " << round;

        ProcessorFixture::edit (p, LO_CUT, 1.0f + (float) round);
        EXPECT_TRUE (unitShows (*unit, loCutByte, 10 + 10 * round)) << "round " << round;

        auto* manager = p.getUnitManager();
        const ScopedLock sl (manager->getDeviceLock());
        for (auto* device : manager->getDevices())
            EXPECT_LE (device->getNumListeners(), 1) << "a replaced bridge is still listening";
    }
}

TEST_F (KVQqHidBridgeTest, ValuesChangingWhileReportsFlowSettleWithTheUnitMatchingTheStore)
{
    auto unit = attach (7001);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));

    Random random (1234);
    const int parameters[] { ENGAGE, LO_BOOST, LO_CUT, LO_HZ, HI_BOOST_CURVE, HI_BOOST, HI_BOOST_KHZ, HI_CUT, HI_CUT_KHZ, GAIN };

    for (int step = 0; step < 300; ++step)
    {
        const int parameter = parameters[random.nextInt ((int) std::size (parameters))];
        const auto range = dynamic_cast<VtDawParameter*> (p.getProductParams().getHostParameter (parameter))->getRange();
        ProcessorFixture::edit (p, parameter, (float) range.convertFrom0to1 (random.nextDouble()));

        if (step % 37 == 0)
            unit->setWriteMode (random.nextBool() ? HidVirtualUnit::WriteMode::ignore : HidVirtualUnit::WriteMode::adopt);
        if (step % 5 == 0)
            MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    unit->setWriteMode (HidVirtualUnit::WriteMode::adopt);

    auto matches = [&] {
        for (auto& control : UnitReport::getControls())
        {
            const int expected = UnitReport::valueToCode (control.parameter, p.getProductParams().getAutomatableValue (control.parameter));
            if (UnitReport::readCode (control, unit->getPayload().data()) != expected)
                return false;
        }
        return true;
    };

    int polls = 0;
    const bool settled = waitFor ([&] {
        if (++polls % 20 == 0)
        {
            clock.advance (1000);
            fireEchoChecks (p);
        }
        return matches();
    });

    for (auto& control : UnitReport::getControls())
        EXPECT_EQ (UnitReport::readCode (control, unit->getPayload().data()),
                   UnitReport::valueToCode (control.parameter, p.getProductParams().getAutomatableValue (control.parameter)))
            << AutomatableParamNames[control.parameter];
    EXPECT_TRUE (settled);
}

//==============================================================================
// The link's model under schedules: a unit that takes replies late, an I/O
// thread behind, a message thread that hands turns over late. Each fixed case
// scripts one order; the random schedules try many.
namespace
{
struct UnitLinkOrder : ::testing::Test
{
    UnitLinkSchedule link;

    void SetUp() override { link.connect(); }

    // The unit reports, the plug-in reads it and answers; the unit keeps the reply.
    void exchange()
    {
        link.unitReports();
        link.ioCatchesUp();
    }

    // Long enough for a code of ours no report showed to pass the late bound,
    // then a resend and a gesture's close.
    void expectAgreementOnceQuiet()
    {
        link.quietFor ((HidCodeExchange::lateBoundMs + 2 * HidCodeExchange::resendIntervalMs) / UnitLinkSchedule::periodMs);
        EXPECT_EQ (link.disagreement(), "") << link.log.str();
    }
};
} // namespace

TEST_F (UnitLinkOrder, AReplyCarriesTheWriteStillAwaitingItsEchoNotTheOlderByteOfTheReportItAnswers)
{
    link.edit (LO_CUT, 3.0f);
    exchange(); // reply 1: LO CUT 30
    link.edit (GAIN, 3.0f);
    exchange(); // reply 2 answers a report made before the unit took reply 1
    ASSERT_EQ (link.repliesHeld(), 2);

    link.unitTakesReply();
    link.unitTakesReply();
    EXPECT_EQ (link.shown (LO_CUT), 30) << "reply 2 put back the code reply 1 replaced";
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.storeCode (LO_CUT), 30);
    EXPECT_TRUE (link.heardTurns().empty());
}

TEST_F (UnitLinkOrder, ATurnHeardWhileAWriteIsInFlightWinsWhenTheUnitTakesTheWriteLate)
{
    link.edit (LO_CUT, 3.0f);
    exchange(); // 30 on its way
    link.turn (LO_CUT, 55);
    exchange();
    link.messageThreadRuns();
    ASSERT_EQ (link.storeCode (LO_CUT), 55) << "the turn was not heard";

    link.unitTakesReply(); // the late 30
    exchange();
    link.messageThreadRuns();
    EXPECT_EQ (link.storeCode (LO_CUT), 55) << "the late write was taken for a turn";
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.shown (LO_CUT), 55);
}

TEST_F (UnitLinkOrder, ATurnToACodeShownBeforeTheUnitShowedALaterWriteIsHeardAtOnce)
{
    link.edit (LO_CUT, 3.0f);
    exchange(); // 30, answering a report that showed 0
    link.edit (LO_CUT, 4.0f);
    exchange(); // 40, answering another report that showed 0
    link.unitTakesReply();
    exchange(); // the unit shows 30: nothing before it can come back
    link.unitTakesReply();
    link.turn (LO_CUT, 0);
    exchange();
    link.messageThreadRuns();
    EXPECT_EQ (link.storeCode (LO_CUT), 0) << "the turn was taken for the unit being late";
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.shown (LO_CUT), 0);
}

// The one turn a report cannot tell: back to the code the unit showed before
// a write, after it took the write and before any report showed it. It
// resolves for the write, which is sent again until the unit shows it.
TEST_F (UnitLinkOrder, ATurnBackToTheCodeBeforeAWriteThatNoReportShowedResolvesForTheWrite)
{
    link.edit (LO_CUT, 3.0f);
    exchange();
    link.unitTakesReply();
    link.turn (LO_CUT, 0);

    for (int i = 0; i < 50; ++i)
    {
        exchange();
        link.messageThreadRuns();
        link.advance();
    }
    EXPECT_TRUE (link.heardTurns().empty()) << link.log.str();
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.shown (LO_CUT), 30);
    EXPECT_EQ (link.storeCode (LO_CUT), 30);
}

// More writes in flight than the record holds: none of them, nor the code
// shown before them, is ever taken for a turn; replies carry the last code
// listed until the unit shows one, then the latest target goes.
TEST_F (UnitLinkOrder, AHundredWritesOfOneControlInFlightAreAllKnownAsOursAndTheLatestEndsOnBothSides)
{
    constexpr int writes = 100;
    for (int i = 1; i <= writes; ++i)
    {
        link.edit (LO_CUT, (float) i / 10.0f);
        exchange();
    }
    ASSERT_EQ (link.repliesHeld(), writes);

    exchange(); // the unit has taken none yet: it shows the code before them
    link.messageThreadRuns();
    // Bounded: a link that keeps answering its own late codes never empties it.
    for (int i = 0; i < 4 * writes && link.unitTakesReply(); ++i)
    {
        exchange();
        link.messageThreadRuns();
    }
    EXPECT_TRUE (link.heardTurns().empty()) << "a code of ours was taken for a turn: " << link.heardTurns().begin()->second.front();
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.storeCode (LO_CUT), writes);
    EXPECT_EQ (link.shown (LO_CUT), writes);
}

// Writes the unit takes late, loses, or never gets (a failed write): however
// late, whatever was lost, the plug-in's own codes are never a turn and the
// link settles on the latest edit with nothing more sent.
namespace
{
struct LateWritesCase
{
    const char* label;
    int writes, ticksApart, lateTicks, busyTicks;
    bool firstLost, firstFails;
    int automated = -1; // another control edited at every tick meanwhile
};

std::ostream& operator<< (std::ostream& os, const LateWritesCase& c) { return os << c.label; }

struct LateWrites : UnitLinkOrder, ::testing::WithParamInterface<LateWritesCase>
{
};
} // namespace

TEST_P (LateWrites, AreNeverTurnsAndTheLinkSettlesOnTheLatestEdit)
{
    const auto& c = GetParam();
    link.replyDelay = [&c] { return c.lateTicks; };
    link.busyUntil = link.tick + c.busyTicks;
    bool first = true;
    link.writeFails = [&] { return std::exchange (first, false) && c.firstFails; };
    bool firstSent = true;
    link.replyLost = [&] { return std::exchange (firstSent, false) && c.firstLost; };

    auto value = [] (int i) { return (float) (i % 3 + 1) / 2.0f; }; // codes 5 10 15 5 ...
    const int ticks = c.writes * c.ticksApart + c.lateTicks + c.busyTicks + 200;
    for (int t = 0; t < ticks; ++t)
    {
        if (t % c.ticksApart == 0 && t / c.ticksApart < c.writes)
            link.edit (LO_CUT, value (t / c.ticksApart));
        if (c.automated >= 0 && t < c.writes * c.ticksApart)
            link.edit (c.automated, (float) (t % 7) / 10.0f);
        link.unitTakesDueReplies();
        exchange();
        link.messageThreadRuns();
        link.advance();
    }

    EXPECT_TRUE (link.heardTurns().empty()) << link.log.str();
    EXPECT_EQ (link.storeCode (LO_CUT), UnitReport::valueToCode (LO_CUT, value (c.writes - 1)));
    EXPECT_EQ (link.shown (LO_CUT), link.storeCode (LO_CUT));
    const int written = link.repliesWritten;
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.repliesWritten, written) << "still sending after it settled";
}

INSTANTIATE_TEST_SUITE_P (
    Table, LateWrites,
    ::testing::Values (
        // clang-format off
        LateWritesCase { "one reply lost on the bus",                          1, 1,  0,   0, true,  false },
        LateWritesCase { "one write that fails",                                1, 1,  0,   0, false, true },
        LateWritesCase { "one reply lost while another control is automated",   1, 1,  0,   0, true,  false, GAIN },
        LateWritesCase { "two writes 10 ms apart taken 150 ms late",            2, 1,  15,  0, false, false },
        LateWritesCase { "three writes taken 110 ms late",                      3, 1,  11,  0, false, false },
        LateWritesCase { "automation every 10 ms for 500 ms taken 150 ms late", 50, 1, 15,  0, false, false },
        LateWritesCase { "the unit busy 150 ms with two writes in flight",      2, 1,  0,  15, false, false },
        LateWritesCase { "replies taken two seconds late",                      5, 3,  200, 0, false, false },
        LateWritesCase { "the unit busy a second while automation runs",        40, 1, 3, 100, false, false, GAIN }
        // clang-format on
        ));

// QUANTIZE KNOBS goes through the same record: its write lost, the unit's
// old state is never heard, and the write goes again until the unit shows it.
TEST_F (UnitLinkOrder, ALostQuantizeWriteIsSentAgainAndTheUnitsOldStateIsNoTurn)
{
    bool first = true;
    link.replyLost = [&] { return std::exchange (first, false); };
    link.editQuantize (true);

    for (int t = 0; t < 90; ++t)
    {
        exchange();
        link.unitTakesReply();
        link.messageThreadRuns();
        link.advance();
    }
    EXPECT_TRUE (link.storeQuantize()) << "the unit's old state was heard: " << link.log.str();
    EXPECT_FALSE (link.shownQuantize());

    expectAgreementOnceQuiet();
    EXPECT_TRUE (link.shownQuantize());
    EXPECT_TRUE (link.storeQuantize());
}

// A turn wins over every write on its way, however late the unit takes it:
// our own write, or a reply for another control that still carries the code
// the turned control had.
namespace
{
struct TurnOverLateWriteCase
{
    const char* label;
    bool ownWrite; // else GAIN is automated and LO CUT rides along unchanged
    int lateTicks;
};

std::ostream& operator<< (std::ostream& os, const TurnOverLateWriteCase& c) { return os << c.label; }

struct TurnOverLateWrite : UnitLinkOrder, ::testing::WithParamInterface<TurnOverLateWriteCase>
{
};
} // namespace

TEST_P (TurnOverLateWrite, WinsOnBothSidesAndTheLateCodeIsNoTurn)
{
    const auto& c = GetParam();
    link.replyDelay = [&c] { return c.lateTicks; };
    link.edit (LO_CUT, 1.0f);
    link.quietFor (3);

    if (c.ownWrite)
        link.edit (LO_CUT, 3.0f);
    for (int t = 0; t < 5; ++t)
    {
        if (! c.ownWrite)
            link.edit (GAIN, (float) t / 10.0f);
        link.unitTakesDueReplies();
        exchange();
        link.messageThreadRuns();
        link.advance();
    }
    ASSERT_GT (link.repliesHeld(), 0);
    link.turn (LO_CUT, 55);

    for (int t = 0; t < c.lateTicks + 20; ++t)
    {
        link.unitTakesDueReplies();
        exchange();
        link.messageThreadRuns();
        link.advance();
    }

    ASSERT_EQ (link.heardTurns().count (LO_CUT), 1u);
    EXPECT_EQ (link.heardTurns().at (LO_CUT), std::vector<int> { 55 }) << link.log.str();
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.storeCode (LO_CUT), 55);
    EXPECT_EQ (link.shown (LO_CUT), 55);
}

INSTANTIATE_TEST_SUITE_P (Table, TurnOverLateWrite,
                          ::testing::Values (TurnOverLateWriteCase { "our write taken 200 ms late", true, 20 },
                                             TurnOverLateWriteCase { "our write taken 2 s late", true, 200 },
                                             TurnOverLateWriteCase { "replies for another control taken 200 ms late", false, 20 }));

// The unit shows the target while an older reply of ours is still on its way,
// and the last reply carrying the target is lost or its write fails: once the
// unit takes the older reply, the target goes again, whatever was lost. A
// failed write goes again with the next report, though the unit shows the
// target at that moment.
namespace
{
struct TargetLostBehindAnOlderReplyCase
{
    const char* label;
    enum Kind
    {
        stepUpAndBack,      // LO CUT 10 -> 30 -> 10, 10 ms apart
        turnOverOurWrite,   // LO CUT 10 -> 30 on its way; the user turns to 55
        turnOverOtherReply, // a GAIN reply carries LO CUT 10; the user turns to 55
    } kind;
    bool writeFails; // else the reply is lost on the bus without a word
    int holdTicks;   // the unit takes nothing for this long after the loss
    int expected;    // LO CUT on both sides
};

std::ostream& operator<< (std::ostream& os, const TargetLostBehindAnOlderReplyCase& c) { return os << c.label; }

struct TargetLostBehindAnOlderReply : UnitLinkOrder, ::testing::WithParamInterface<TargetLostBehindAnOlderReplyCase>
{
    // The link runs with the unit taking nothing; the product's timers fire as due.
    void runFor (int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            exchange();
            link.messageThreadRuns();
            link.advance();
        }
    }
};
} // namespace

TEST_P (TargetLostBehindAnOlderReply, GoesAgainOnceTheOlderReplyIsTaken)
{
    using Case = TargetLostBehindAnOlderReplyCase;
    const auto& c = GetParam();
    link.edit (LO_CUT, 1.0f);
    link.quietFor (150); // its echo check has ended
    ASSERT_EQ (link.shown (LO_CUT), 10);
    ASSERT_EQ (link.bridge->getHandle (LO_CUT)->getCodes().getAwaited(), HidCodeExchange::none);

    // The older reply: the unit holds it and takes nothing for a while.
    if (c.kind == Case::turnOverOtherReply)
        link.edit (GAIN, 2.0f);
    else
        link.edit (LO_CUT, 3.0f);
    exchange();
    link.messageThreadRuns();
    link.advance();
    ASSERT_EQ (link.repliesHeld(), 1);

    // The reply carrying the target: lost, or its write fails.
    bool next = true;
    const auto thisOne = [&] { return std::exchange (next, false); };
    (c.writeFails ? link.writeFails : link.replyLost) = thisOne;

    if (c.kind == Case::stepUpAndBack)
    {
        link.edit (LO_CUT, 1.0f);
        exchange();
    }
    else
    {
        link.turn (LO_CUT, 55);
        exchange(); // heard; the reply sending it back goes with this report
    }
    link.messageThreadRuns();
    ASSERT_FALSE (next) << "no reply carried the target: " << link.log.str();
    ASSERT_EQ (link.repliesHeld(), 1) << link.log.str();

    if (c.writeFails)
    {
        const int written = link.repliesWritten;
        exchange();
        EXPECT_EQ (link.repliesWritten, written + 1) << "the failed write did not go with the next report: " << link.log.str();
    }

    // The unit shows the target (its own code, or the turn) for a while, then
    // takes what it holds, in order, and later replies at once.
    runFor (c.holdTicks);
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.shown (LO_CUT), c.expected);
    EXPECT_EQ (link.storeCode (LO_CUT), c.expected);
}

INSTANTIATE_TEST_SUITE_P (
    Table, TargetLostBehindAnOlderReply,
    ::testing::Values (
        // clang-format off
        // Longer than a resend interval: the check sees the unit show the target.
        TargetLostBehindAnOlderReplyCase { "a step up and back, its last reply lost",                   TargetLostBehindAnOlderReplyCase::stepUpAndBack,      false, 150, 10 },
        TargetLostBehindAnOlderReplyCase { "a step up and back, its last write failing",                TargetLostBehindAnOlderReplyCase::stepUpAndBack,      true,  150, 10 },
        TargetLostBehindAnOlderReplyCase { "a turn over our write, the reply sending it back lost",     TargetLostBehindAnOlderReplyCase::turnOverOurWrite,   false, 150, 55 },
        TargetLostBehindAnOlderReplyCase { "a turn over our write, the write sending it back failing",  TargetLostBehindAnOlderReplyCase::turnOverOurWrite,   true,  150, 55 },
        // Shorter: GAIN's code shows before its own resend would carry LO CUT too.
        TargetLostBehindAnOlderReplyCase { "a turn behind another control's reply, its reply lost",     TargetLostBehindAnOlderReplyCase::turnOverOtherReply, false, 5,   55 }
        // clang-format on
        ));

// The late bound: a code of ours the unit takes once both 5 seconds and 128
// of its reports have passed since the last reply that carried it is heard as
// a turn; before that it is known as ours, however slowly the unit reports.
namespace
{
struct LateBoundCase
{
    const char* label;
    int reportEveryMs, takenAfterMs;
    bool heardAsATurn;
};

std::ostream& operator<< (std::ostream& os, const LateBoundCase& c) { return os << c.label; }

struct LateBound : UnitLinkOrder, ::testing::WithParamInterface<LateBoundCase>
{
};
} // namespace

TEST_P (LateBound, EndsOnceBothTheTimeAndTheReportsHavePassed)
{
    const auto& c = GetParam();
    link.tickMs = c.reportEveryMs;

    // 30 goes first and reaches the unit late; 40 and its resends are lost,
    // so no later reply carries 30 again.
    int written = 0;
    link.replyLost = [&] { return ++written > 1; };
    link.edit (LO_CUT, 3.0f);
    exchange();
    link.edit (LO_CUT, 4.0f);

    for (int elapsed = 0; elapsed < c.takenAfterMs; elapsed += c.reportEveryMs)
    {
        exchange();
        link.messageThreadRuns();
        link.advance();
    }
    ASSERT_TRUE (link.unitTakesReply());
    exchange();
    link.messageThreadRuns();

    EXPECT_EQ (link.heardTurns().count (LO_CUT) == 1, c.heardAsATurn) << link.log.str();
}

INSTANTIATE_TEST_SUITE_P (
    Table, LateBound,
    ::testing::Values (
        // clang-format off
        LateBoundCase { "reports every 10 ms, taken after 4.9 s",                10, 4900, false },
        LateBoundCase { "reports every 10 ms, taken after 5.1 s",                10, 5100, true },
        LateBoundCase { "reports every 50 ms, taken after 5.5 s (110 reports)",  50, 5500, false },
        LateBoundCase { "reports every 50 ms, taken after 6.5 s (130 reports)",  50, 6500, true }
        // clang-format on
        ));

// Parameters with no control on the unit ask it for nothing: automating them
// sends no reply, so a knob turned on a unit that takes replies a period late
// is never put back by a reply carrying its previous position.
TEST_F (UnitLinkOrder, SoftwareOnlyAutomationSendsTheUnitNothingAndLeavesATurnedKnobWhereTheUserPutIt)
{
    link.replyDelay = [] { return 1; };
    const int digital[] { HPF_FREQUENCY, THD, MAKEUP };
    auto automate = [&] (int t) {
        for (int p : digital)
        {
            auto* host = link.store->getHostParameter (p);
            link.store->setAutomatableValue (nullptr, p, (float) dynamic_cast<juce::VtDawParameter&> (*host).getRange().convertFrom0to1 ((t % 10) / 10.0));
        }
    };
    auto step = [&] (int t) {
        automate (t);
        link.unitTakesDueReplies();
        exchange();
        link.messageThreadRuns();
        link.advance();
    };

    const int written = link.repliesWritten;
    for (int t = 0; t < 200; ++t)
        step (t);
    EXPECT_EQ (link.repliesWritten, written) << "replies for parameters the unit does not have";

    const int from = link.shown (LO_CUT);
    for (int click = 1; click <= 30; ++click)
    {
        link.turn (LO_CUT, from + click);
        step (click);
    }
    for (int t = 0; t < 50; ++t)
        step (t);

    EXPECT_EQ (link.shown (LO_CUT), from + 30) << link.log.str();
    EXPECT_EQ (link.storeCode (LO_CUT), from + 30);
    expectAgreementOnceQuiet();
}

// A revert's reply goes through the same record as any: the plug-in's code
// the unit still shows before it takes the revert is no turn.
TEST_F (UnitLinkOrder, ARevertTakenLateIsNeitherUndoneNorRedone)
{
    link.edit (LO_CUT, 3.0f);
    link.quietFor (50);
    ASSERT_EQ (link.shown (LO_CUT), 30);

    link.replyDelay = [] { return 5; };
    link.revert();
    for (int t = 0; t < 30; ++t)
    {
        link.unitTakesDueReplies();
        exchange();
        link.messageThreadRuns();
        link.advance();
    }

    ASSERT_EQ (link.heardTurns().count (LO_CUT), 1u);
    EXPECT_EQ (link.heardTurns().at (LO_CUT), std::vector<int> { 0 }) << "the revert, once: " << link.log.str();
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.storeCode (LO_CUT), 0);
}

// The I/O thread falls behind while the unit is late: the reports read in a
// burst were made before the unit took the write and still show the code
// before it, however long ago the write left.
TEST_F (UnitLinkOrder, ReportsReadInABurstAfterTheIoThreadStalledNeverMakeOurWriteATurn)
{
    link.replyDelay = [] { return 9; };
    link.edit (LO_CUT, 3.0f);
    exchange();
    for (int t = 0; t < 20; ++t)
    {
        link.unitTakesDueReplies();
        link.unitReports();
        link.messageThreadRuns();
        link.advance();
    }
    link.ioCatchesUp();
    link.messageThreadRuns();

    EXPECT_TRUE (link.heardTurns().empty()) << link.log.str();
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.storeCode (LO_CUT), 30);
}

// Once the unit has shown our latest write, any change is the user's, heard
// at once, and replies for a control automated meanwhile carry it.
TEST_F (UnitLinkOrder, ATurnBackAfterTheUnitShowedOurWriteWinsWhileAnotherControlIsAutomated)
{
    link.replyDelay = [] { return 3; };
    link.edit (LO_CUT, 3.0f);
    for (int t = 0; t < 6; ++t)
    {
        link.unitTakesDueReplies();
        exchange();
        link.advance();
    }
    ASSERT_EQ (link.shown (LO_CUT), 30);
    link.turn (LO_CUT, 0);

    for (int t = 0; t < 30; ++t)
    {
        link.edit (GAIN, (float) (t % 5) / 10.0f);
        link.unitTakesDueReplies();
        exchange();
        link.messageThreadRuns();
        link.advance();
    }

    EXPECT_EQ (link.storeCode (LO_CUT), 0) << link.log.str();
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.shown (LO_CUT), 0);
}

namespace
{
struct BulkAfterTurnCase
{
    const char* label;
    bool bulkSetsTheControl;
    int expected; // LO CUT's code on both sides
};

std::ostream& operator<< (std::ostream& os, const BulkAfterTurnCase& c) { return os << c.label; }

struct BulkAfterTurn : UnitLinkOrder, ::testing::WithParamInterface<BulkAfterTurnCase>
{
};
} // namespace

TEST_P (BulkAfterTurn, ABulkChangeAfterATurnNotYetInTheStoreWinsOnBothSides)
{
    const auto& c = GetParam();
    link.edit (LO_CUT, 1.0f);
    link.quietFor (3);
    link.turn (LO_CUT, 55);
    exchange(); // heard on the I/O thread, not yet in the store

    if (c.bulkSetsTheControl)
        link.bulk ({ { LO_CUT, 2.0f }, { GAIN, 1.0f } });
    else
        link.bulk ({ { GAIN, 1.0f } });

    link.messageThreadRuns();
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.storeCode (LO_CUT), c.expected);
    EXPECT_EQ (link.shown (LO_CUT), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, BulkAfterTurn,
                          ::testing::Values (BulkAfterTurnCase { "a preset load that sets the turned control", true, 20 },
                                             BulkAfterTurnCase { "a reset that leaves it as it was", false, 10 }));

namespace
{
// One random schedule: automation on a few controls at once, turns at random
// moments, bulk changes, reverts, pushes, unplugs; extended schedules add
// steps up and back, reverts right after a replug and automation of values
// the unit does not have beside it all; a unit that reports every
// 5 to 50 ms, takes replies up to 500 ms late, is now and then busy for up to
// a second, loses replies or fails their writes; an I/O thread that falls up
// to 500 ms behind; bursts of more replies in flight than a record holds.
// After each quiet spell (the unit back to ordinary timing) the link must
// agree and send nothing; no code may have been heard as a turn unless the
// user turned to it (or a turn that landed on a code of ours on its way made
// the unit's state ambiguous); no edit may be lost but to a turn on that
// control; a turn the plug-in could tell from its own writes, with nothing
// after it on that control, must have won.
struct RandomLink
{
    static constexpr int tickMs = 5;
    static constexpr int maxBacklog = 3;
    static constexpr int maxReadLagTicks = 150; // a stall, a backlog, a report period
    // Time for the link to settle once the unit is back to ordinary timing:
    // the bound after which codes of ours no longer come (a record left full
    // of codes the unit shows again), a resend interval, a gesture's close.
    static constexpr int settleTicks = (HidCodeExchange::lateBoundMs + 2 * HidCodeExchange::resendIntervalMs) / tickMs;
    // Then the late bound once more: the codes the replies of the settling
    // carried (a full record's last one) can no longer come.
    static constexpr int watchTicks = HidCodeExchange::lateBoundMs / tickMs;

    struct Action
    {
        enum Kind
        {
            none,
            turn,
            other
        } kind = none;
        int tick = 0, code = 0;
        bool seen = false;
        int turnIndex = -1; // in turns
    };

    static constexpr int quantizeControl = -1; // QUANTIZE KNOBS among the turns

    struct Turn
    {
        int tick, parameter, code;
        bool clear; // made while the link ran, to a code the unit did not show
    };

    struct Edit
    {
        int tick = -1, code = 0;
    };

    const std::uint32_t seed;
    const bool extended;
    juce::Random random;
    juce::Random more; // the extended schedules' own choices: the others' stay as they were
    UnitLinkSchedule link;

    // The schedule's timings, in ticks.
    int reportEvery = 2, maxLag = 0, lossPercent = 0, failPercent = 0;
    int recentTicks = 0; // a code shown or sent this recently may still come back

    std::map<int, std::vector<std::pair<int, int>>> shownOrSent; // per control: (tick, code)
    std::map<int, std::set<int>> turnedTo, adopted;
    std::vector<Turn> turns;
    std::map<int, std::vector<int>> turnTicks;
    std::map<int, Action> last;
    std::map<int, Edit> lastEdit;
    UnitLinkSchedule::Payload firstReport {};
    bool quiet = false; // the unit back to ordinary timing: nothing lost

    // Values with no control on the unit (not SNAPSHOT: a switch sets the unit's).
    static constexpr int softwareOnly[] { HPF_FREQUENCY, HPF_ENGAGE, HPF_SLOPE, LPF_FREQUENCY, LPF_ENGAGE, LPF_SLOPE, THD, MAKEUP };

    struct StepBack
    {
        int tick, parameter;
        float value;
    };
    std::vector<StepBack> stepsBack;

    explicit RandomLink (std::uint32_t s, bool withExtensions = true)
        : seed (s), extended (withExtensions), random ((juce::int64) s), more ((juce::int64) s * 7919 + 1)
    {
        link.tickMs = tickMs;
        reportEvery = 1 + random.nextInt (10);
        maxLag = random.nextInt (101);
        lossPercent = random.nextInt (6);
        failPercent = random.nextInt (6);
        // The bound after which a code of ours can no longer come, and more.
        recentTicks = std::max (HidCodeExchange::lateBoundMs / tickMs, HidCodeExchange::lateBoundReports * reportEvery) + 50;

        link.replyDelay = [this] { return random.nextInt (maxLag + 1); };
        link.replyLost = [this] { return ! quiet && random.nextInt (100) < lossPercent; };
        link.writeFails = [this] { return ! quiet && random.nextInt (100) < failPercent; };
        link.onRead = [this] (const UnitLinkSchedule::Payload& report, BridgePhase phase) {
            if (phase == awaitingFirstReport)
                firstReport = report;
            // A push answers without hearing the report: a turn not heard yet
            // is pushed over, as intended.
            if (phase == initialPush || phase == pushAfterBulk)
                for (auto& [parameter, action] : last)
                    if (action.kind == Action::turn && ! action.seen)
                        action.kind = Action::other;
            // A revert is applied as this report is read.
            if (phase == revertToUnit)
            {
                for (auto& c : UnitReport::getControls())
                {
                    const int code = UnitReport::readCode (c, firstReport.data());
                    adopted[c.parameter].insert (code);
                    last[c.parameter] = { Action::other, link.tick };
                    lastEdit[c.parameter] = { link.tick, code };
                }
            }
            for (auto& [parameter, action] : last)
                if (action.kind == Action::turn && phase == running && UnitReport::readCode (*UnitReport::findControl (parameter), report.data()) == action.code)
                    action.seen = true;
        };
        link.log << "report every " << reportEvery << " ticks of " << tickMs << " ms, lag up to " << maxLag << ", lost "
                 << lossPercent << "%, failed " << failPercent << "%\n";
    }

    void note (int parameter, int code) { shownOrSent[parameter].push_back ({ link.tick, code }); }

    bool shownOrSentBetween (int parameter, int code, int from, int to) const
    {
        auto it = shownOrSent.find (parameter);
        if (it == shownOrSent.end())
            return false;
        for (auto& [when, c] : it->second)
            if (c == code && when >= from && when <= to)
                return true;
        return false;
    }

    // A turn onto a code of ours that may be on its way, or that goes out
    // before a report shows the turn (the I/O thread up to a stall behind):
    // the plug-in cannot tell it from the unit taking our reply.
    bool ontoOurs (const Turn& turn) const
    {
        return shownOrSentBetween (turn.parameter, turn.code, turn.tick - recentTicks, turn.tick + maxReadLagTicks);
    }

    void noteUnitAndReplies()
    {
        for (auto& c : UnitReport::getControls())
        {
            note (c.parameter, link.shown (c.parameter));
            note (c.parameter, (int) link.bridge->getHandle (c.parameter)->getCodes().getTarget());
        }

        note (quantizeControl, UnitReport::quantizeToCode (link.shownQuantize()));
        note (quantizeControl, (int) link.bridge->getQuantizeHandle().getCodes().getTarget());
    }

    int randomCode (const UnitReport::Control& c) { return c.bit != 0 ? (random.nextBool() ? c.maxCode : 0) : random.nextInt (c.maxCode + 1); }

    float randomValue (int parameter)
    {
        auto* host = dynamic_cast<juce::VtDawParameter*> (link.store->getHostParameter (parameter));
        return (float) host->getRange().convertFrom0to1 (random.nextDouble());
    }

    void edited (int parameter)
    {
        last[parameter] = { Action::other, link.tick };
        lastEdit[parameter] = { link.tick, link.storeCode (parameter) };
    }

    void ioReads() { link.ioReads(); }

    // A control stepped away and, a few ticks later, back: the unit may show the
    // value again while the step's reply is still on its way.
    void stepUpAndBack (int parameter)
    {
        const float before = link.store->getAutomatableValue (parameter);
        link.edit (parameter, randomValue (parameter));
        edited (parameter);
        stepsBack.push_back ({ link.tick + 1 + more.nextInt (3), parameter, before });
    }

    void stepsBackDue()
    {
        for (auto it = stepsBack.begin(); it != stepsBack.end();)
        {
            if (it->tick > link.tick)
            {
                ++it;
                continue;
            }
            link.edit (it->parameter, it->value);
            edited (it->parameter);
            it = stepsBack.erase (it);
        }
    }

    void busyPeriod (const std::vector<int>& automated)
    {
        quiet = false;
        const auto& controls = UnitReport::getControls();
        const int ticks = 200 + random.nextInt (600);
        int unpluggedUntil = -1, stalledUntil = -1, burstUntil = -1, revertAt = -1;
        std::vector<int> software;
        if (extended)
            for (int p : softwareOnly)
                if (more.nextInt (4) == 0)
                    software.push_back (p);

        for (int t = 0; t < ticks; ++t)
        {
            noteUnitAndReplies();
            const bool burst = link.tick < burstUntil;

            if (unpluggedUntil >= 0 && link.tick >= unpluggedUntil)
            {
                link.plug();
                unpluggedUntil = -1;
                if (extended && more.nextInt (3) == 0)
                    revertAt = link.tick + more.nextInt (8);
            }
            if (revertAt >= 0 && link.tick >= revertAt)
            {
                link.revert();
                revertAt = -1;
            }

            link.unitTakesDueReplies();

            if (random.nextInt (1000) < 15)
            {
                const auto& c = controls[(size_t) random.nextInt ((int) controls.size())];
                const int code = randomCode (c);
                // A unit plugged back is given the plug-in's values: a turn
                // before that push is overwritten, as intended.
                const bool clear = unpluggedUntil < 0 && link.bridge->getPhase() == running && link.shown (c.parameter) != code;
                link.turn (c.parameter, code);
                turnedTo[c.parameter].insert (code);
                turnTicks[c.parameter].push_back (link.tick);
                turns.push_back ({ link.tick, c.parameter, code, clear });
                last[c.parameter] = { Action::turn, link.tick, code, false, (int) turns.size() - 1 };
            }
            if (random.nextInt (1000) < 2)
            {
                const bool on = random.nextBool();
                link.turnQuantize (on);
                // Onto a code of ours on its way, it tells of the replies taken
                // like any control's turn.
                turns.push_back ({ link.tick, quantizeControl, UnitReport::quantizeToCode (on), false });
            }

            if (unpluggedUntil < 0 && (burst || link.tick % reportEvery == 0))
                link.unitReports();

            // The I/O thread: now and then stalled, otherwise a little behind.
            if (stalledUntil < 0 && random.nextInt (1000) < 2)
                stalledUntil = link.tick + random.nextInt (101);
            if (stalledUntil >= 0 && link.tick >= stalledUntil)
            {
                stalledUntil = -1;
                while (link.reportsUnread() > 0)
                    ioReads();
            }
            if (stalledUntil < 0)
            {
                const int roll = random.nextInt (10);
                if (roll >= 2)
                    ioReads();
                if (roll >= 8)
                    while (link.reportsUnread() > 0)
                        ioReads();
                while (link.reportsUnread() > maxBacklog)
                    ioReads();
            }

            // The unit busy for up to a second; a burst: every tick a report
            // and an edit while the unit takes nothing, 64 and more in flight.
            if (random.nextInt (1000) < 2)
                link.busyUntil = std::max (link.busyUntil, link.tick + random.nextInt (201));
            if (burstUntil < 0 && random.nextInt (1000) < 2)
            {
                burstUntil = link.tick + 70 + random.nextInt (30);
                link.busyUntil = std::max (link.busyUntil, burstUntil + 10);
                link.log << "t" << link.tick << " burst\n";
            }

            for (int p : automated)
            {
                if (burst || random.nextInt (reportEvery + 1) == 0)
                {
                    link.edit (p, randomValue (p));
                    edited (p);
                }
            }

            if (random.nextInt (1000) < 5)
            {
                std::vector<std::pair<int, float>> values;
                for (int n = 1 + random.nextInt (4); n > 0; --n)
                {
                    const int p = controls[(size_t) random.nextInt ((int) controls.size())].parameter;
                    values.push_back ({ p, randomValue (p) });
                }
                link.bulk (values);
                // A preset load or a reset sets every control, changed or not.
                for (auto& c : controls)
                    edited (c.parameter);
            }
            if (random.nextInt (1000) < 3)
                link.revert();
            if (random.nextInt (1000) < 3)
                link.push();

            if (extended)
            {
                stepsBackDue();
                if (more.nextInt (1000) < 8)
                    stepUpAndBack (controls[(size_t) more.nextInt ((int) controls.size())].parameter);
                for (int p : software)
                    if (more.nextInt (3) == 0)
                        link.edit (p, randomValue (p));
            }
            if (random.nextInt (1000) < 5)
                link.editQuantize (random.nextBool());

            if (unpluggedUntil < 0 && random.nextInt (1000) == 0)
            {
                link.unplug();
                unpluggedUntil = link.tick + 1 + random.nextInt (60);
                for (auto& [parameter, action] : last)
                    action.kind = Action::other;
            }

            if (random.nextInt (10) < 7)
                link.messageThreadRuns();

            link.advance();
        }

        if (unpluggedUntil >= 0)
            link.plug();
        link.busyUntil = 0;
        // A step left half done ends before the quiet spell.
        for (auto& step : stepsBack)
            step.tick = link.tick;
        stepsBackDue();
    }

    // An edit is lost to a turn on its control made after it, or made before
    // it and read after it (the I/O thread up to a stall behind), or to a code
    // heard after it (a turn, or one the ambiguity above excuses).
    bool turnedAround (int parameter, int editTick) const
    {
        if (auto it = turnTicks.find (parameter); it != turnTicks.end())
            for (int t : it->second)
                if (t >= editTick - 150)
                    return true;
        if (auto it = link.heardTicks().find (parameter); it != link.heardTicks().end())
            for (int t : it->second)
                if (t >= editTick)
                    return true;
        return false;
    }

    bool ambiguousBefore (int tick) const
    {
        for (auto& turn : turns)
            if (turn.tick <= tick && turn.tick >= tick - recentTicks && ontoOurs (turn))
                return true;
        return false;
    }

    std::string check()
    {
        std::ostringstream fault;
        quiet = true;
        link.quietFor (settleTicks);
        fault << link.disagreement();

        const int written = link.repliesWritten;
        link.quietFor (100);
        if (link.repliesWritten != written)
            fault << link.repliesWritten - written << " replies sent after the link settled; ";

        // A code of ours no report showed may still come until the late bound
        // after the last reply that carried it: the check watches until then,
        // sending nothing.
        link.quietFor (watchTicks);
        fault << link.stillWatching();
        if (link.repliesWritten != written)
            fault << link.repliesWritten - written << " replies sent while the link watched; ";

        for (auto& [parameter, codes] : link.heardTurns())
        {
            const auto& ticks = link.heardTicks().at (parameter);
            for (size_t i = 0; i < codes.size(); ++i)
            {
                const int code = codes[i];
                if (turnedTo[parameter].count (code) == 0 && adopted[parameter].count (code) == 0 && ! (ambiguousBefore (ticks[i]) && shownOrSentBetween (parameter, code, ticks[i] - recentTicks, ticks[i])))
                    fault << AutomatableParamNames[parameter] << ": " << code << " heard as a turn at t" << ticks[i] << ", never turned to; ";
            }
        }

        for (auto& [parameter, action] : last)
            if (action.kind == Action::turn && action.seen && turns[(size_t) action.turnIndex].clear && ! ontoOurs (turns[(size_t) action.turnIndex]) && link.storeCode (parameter) != action.code)
                fault << AutomatableParamNames[parameter] << ": the turn to " << action.code << " at t" << action.tick
                      << " lost, store " << link.storeCode (parameter) << "; ";

        for (auto& [parameter, edit] : lastEdit)
            if (last[parameter].kind == Action::other && edit.tick >= 0 && ! turnedAround (parameter, edit.tick) && link.storeCode (parameter) != edit.code)
                fault << AutomatableParamNames[parameter] << ": the edit to " << edit.code << " at t" << edit.tick
                      << " lost, store " << link.storeCode (parameter) << "; ";

        return fault.str();
    }

    std::string run()
    {
        noteUnitAndReplies();
        link.connect();
        const auto& controls = UnitReport::getControls();
        std::vector<int> automated;
        for (int n = 1 + random.nextInt (4); (int) automated.size() < n;)
            if (const int p = controls[(size_t) random.nextInt ((int) controls.size())].parameter;
                std::find (automated.begin(), automated.end(), p) == automated.end())
                automated.push_back (p);

        std::string fault;
        for (int round = 1 + random.nextInt (2); round > 0 && fault.empty(); --round)
        {
            busyPeriod (automated);
            fault = check();
        }

        return fault.empty() ? std::string() : fault + "\n" + link.log.str();
    }
};
} // namespace

// Schedules that once failed, each for a fault of its own.
TEST (UnitLinkSchedules, SchedulesThatOnceFailedStayFixed)
{
    struct Case
    {
        std::uint32_t seed;
        bool extended;
        const char* fault;
    };
    const Case cases[] {
        { 18, false, "a code behind a turn lingered while a control cycling through few codes kept the replies' mark back" },
        { 87, false, "a turn onto a code of ours on its way, on the same control" },
        { 144, false, "one knob turned onto a code of ours moved every control's record on" },
        { 549, false, "a reply lost during the quiet spell" },
        { 982, false, "a wrong mark behind a turn, learnt from codes the records had lost" },
        { 1445, false, "a code retired by the bound left the entry before it claiming too few replies" },
        { 100795, false, "a turn onto a write made after it, before the report showed the turn" },
        { 1012669, true, "the check stopped while an older code of ours was on its way; the target's last reply was lost" },
    };

    for (const auto& c : cases)
    {
        RandomLink schedule (c.seed, c.extended);
        EXPECT_EQ (schedule.run(), "") << "seed " << c.seed << (c.extended ? " (extended)" : "") << ": " << c.fault;
    }
}

struct UnitLinkScheduleShards : ::testing::TestWithParam<int>
{
};

TEST_P (UnitLinkScheduleShards, EveryRandomScheduleSettlesInStepWithNoTurnNobodyMadeNoEditLostAndTheLastTurnWinning)
{
    const auto seeds = kvqtest::seedsOfShard (GetParam(), 300, std::getenv ("KVQ_LINK_SEED"), std::getenv ("KVQ_LINK_SCHEDULES"), std::getenv ("KVQ_LINK_FIRST"));
    int failed = 0;

    for (int n = 0; n < seeds.count && failed < 3; ++n)
    {
        RandomLink schedule (seeds.first + (std::uint32_t) n);
        if (const auto fault = schedule.run(); ! fault.empty())
        {
            ++failed;
            ADD_FAILURE() << "seed " << schedule.seed << " (replay with KVQ_LINK_SEED=" << schedule.seed << "): " << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Shards, UnitLinkScheduleShards, ::testing::Range (0, kvqtest::numScheduleShards));
