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

// A unit that reports rarely: the write goes out again every second until the
// unit shows it. Once the window after the write has passed with the unit
// still showing its own code, that code is taken as the unit's answer.
TEST_F (KVQqHidBridgeTest, AnUnansweredWriteIsResentEverySecondUntilTheWindowShowsTheUnitKeptItsOwn)
{
    auto unit = attach (1003);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, gainByte, 80));
    ASSERT_TRUE (manualReports (*unit));

    unit->setWriteMode (HidVirtualUnit::WriteMode::ignore);
    unit->clearOutputs();
    ProcessorFixture::edit (p, LO_BOOST, 3.7f);

    auto repliesWith37 = [&] {
        int n = 0;
        for (auto& r : replies (*unit))
            n += r.payloadByte (loBoostByte) == 37 ? 1 : 0;
        return n;
    };

    ASSERT_TRUE (report (*unit));
    ASSERT_EQ (repliesWith37(), 1);

    for (int resend = 2; resend <= 3; ++resend)
    {
        clock.advance (999);
        fireEchoChecks (p);
        ASSERT_TRUE (report (*unit));
        EXPECT_EQ (repliesWith37(), resend - 1) << "resent before 1000 ms";
        clock.advance (1);
        fireEchoChecks (p);
        ASSERT_TRUE (report (*unit));
        EXPECT_EQ (repliesWith37(), resend) << "resend " << resend;
    }

    for (int i = 0; i < HidCodeExchange::lateReports; ++i)
        ASSERT_TRUE (report (*unit));
    settle (p);
    EXPECT_FLOAT_EQ (p.getProductParams().getAutomatableValue (LO_BOOST), 0.0f) << "the unit's own code was not heard";
    clock.advance (1000);
    fireEchoChecks (p);
    ASSERT_TRUE (report (*unit));
    EXPECT_EQ (repliesWith37(), 3) << "sent again over what the unit kept";
    auto* handle = p.getHidBridge()->getHandle (LO_BOOST);
    EXPECT_EQ (handle->getCodes().getAwaited(), HidCodeExchange::none);
}

TEST_F (KVQqHidBridgeTest, ADigitalChangeAloneAnswersWithTheReportUnchangedButItsMarkers)
{
    auto unit = attach (1004);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, gainByte, 80));
    pump();

    unit->setReportPeriodMs (0); // one report at a time, so the reply answers a known one
    pump();
    unit->clearOutputs();
    ProcessorFixture::edit (p, THD, 40.0f);

    const auto sent = unit->getPayload();
    unit->pushReport();
    ASSERT_TRUE (unit->waitForOutputs (1, patienceMs));

    const auto r = unit->getOutputs().front();
    ASSERT_GE (r.payloadSize(), UnitReport::size);
    for (int i = 1; i < UnitReport::size; ++i)
        if (i != UnitReport::replyFlagByte)
            EXPECT_EQ ((int) r.payloadByte (i), (int) sent[(size_t) i]) << "byte " << i;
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

    void expectAgreementOnceQuiet()
    {
        link.quietFor (300);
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

TEST_F (UnitLinkOrder, ATurnToACodeShownBeforeTheUnitTookTheLatestWriteIsHeardOnceTheWindowEnds)
{
    link.edit (LO_CUT, 3.0f);
    exchange(); // 30, answering a report that showed 0
    link.edit (LO_CUT, 4.0f);
    exchange(); // 40, answering another report that showed 0
    link.unitTakesReply();
    exchange(); // the unit shows 30
    link.unitTakesReply();
    link.turn (LO_CUT, 0);

    // Until the window ends the 0 could be a report made before the unit took
    // the 30; then it is the user's, and nothing of ours goes over it.
    for (int i = 0; i <= HidCodeExchange::lateReports; ++i)
    {
        exchange();
        link.messageThreadRuns();
        link.advance (HidCodeExchange::lateMs / UnitLinkSchedule::periodMs / HidCodeExchange::lateReports + 1);
    }
    EXPECT_EQ (link.storeCode (LO_CUT), 0) << "the turn was taken for the unit being late";
    expectAgreementOnceQuiet();
    EXPECT_EQ (link.shown (LO_CUT), 0);
}

TEST_F (UnitLinkOrder, ATurnBackToTheCodeBeforeAWriteIsHeardOnceTheWindowEndsAndTheWriteIsNotResent)
{
    link.edit (LO_CUT, 3.0f);
    exchange();
    link.unitTakesReply();
    link.turn (LO_CUT, 0); // before any report showed the 30

    // Within the window the 0 cannot be told from the unit not having taken
    // the write yet; after it, the unit still showing 0 is the user's.
    for (int i = 0; i < HidCodeExchange::lateReports; ++i)
    {
        exchange();
        link.messageThreadRuns();
        link.advance();
    }
    link.advance (HidCodeExchange::lateMs / UnitLinkSchedule::periodMs);
    exchange();
    link.messageThreadRuns();
    EXPECT_EQ (link.storeCode (LO_CUT), 0) << "the turn back was not heard after the window";

    link.quietFor (300);
    EXPECT_EQ (link.shown (LO_CUT), 0) << "the write was resent over the turn";
    EXPECT_EQ (link.disagreement(), "") << link.log.str();
}

TEST_F (UnitLinkOrder, SixtyFourWritesOfOneControlInFlightAreAllKnownAsTheUnitsOwnWhenShownLate)
{
    for (int i = 1; i <= HidCodeExchange::historySize; ++i)
    {
        link.edit (LO_CUT, (float) i / 10.0f);
        exchange();
    }

    ASSERT_EQ (link.repliesHeld(), HidCodeExchange::historySize);
    link.unitTakesReply(); // the first write, shown late
    exchange();
    link.messageThreadRuns();
    EXPECT_TRUE (link.heardTurns().empty()) << "a write of ours was taken for a turn: " << link.heardTurns().at (LO_CUT).front();
    EXPECT_EQ (link.storeCode (LO_CUT), HidCodeExchange::historySize);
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
// moments, bulk changes, unplugs; a unit up to maxLag periods late, an I/O
// thread up to maxBacklog reports behind, bursts of reports. After the quiet
// spell the link must agree; no code the user never turned to may have been
// heard as a turn; a turn the plug-in could tell from its own late writes and
// nobody changed afterwards must have won.
struct RandomLink
{
    static constexpr int maxLag = 3, maxBacklog = 3;
    // Longer than the window and the lag together: a code shown or sent this
    // recently can still come back as the unit being late.
    static constexpr int recentTicks = 20;

    struct Action
    {
        enum Kind
        {
            none,
            turn,
            other
        } kind = none;
        int tick = 0, code = 0;
        bool seen = false, distinguishable = false;
    };

    const std::uint32_t seed;
    juce::Random random;
    UnitLinkSchedule link;
    std::map<int, std::vector<std::pair<int, int>>> shownOrSent; // per control: (tick, code)
    std::map<int, std::set<int>> turnedTo;
    std::map<int, Action> last;

    explicit RandomLink (std::uint32_t s) : seed (s), random ((juce::int64) s)
    {
        link.replyDelay = [this] { return random.nextInt (maxLag + 1); };
        link.onRead = [this] (const UnitLinkSchedule::Payload& report, BridgePhase phase) {
            for (auto& [parameter, action] : last)
                if (action.kind == Action::turn && phase == running && UnitReport::readCode (*UnitReport::findControl (parameter), report.data()) == action.code)
                    action.seen = true;
        };
    }

    void note (int parameter, int code) { shownOrSent[parameter].push_back ({ link.tick, code }); }

    bool recentlyShownOrSent (int parameter, int code) const
    {
        auto it = shownOrSent.find (parameter);
        if (it == shownOrSent.end())
            return false;
        for (auto& [when, c] : it->second)
            if (c == code && when >= link.tick - recentTicks)
                return true;
        return false;
    }

    void noteUnitAndReplies()
    {
        for (auto& c : UnitReport::getControls())
        {
            note (c.parameter, link.shown (c.parameter));
            note (c.parameter, (int) link.bridge->getHandle (c.parameter)->getCodes().getTarget());
        }
    }

    int randomCode (const UnitReport::Control& c) { return c.bit != 0 ? (random.nextBool() ? c.maxCode : 0) : random.nextInt (c.maxCode + 1); }

    float randomValue (int parameter)
    {
        auto* host = dynamic_cast<juce::VtDawParameter*> (link.store->getHostParameter (parameter));
        return (float) host->getRange().convertFrom0to1 (random.nextDouble());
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

        const int ticks = 100 + random.nextInt (300);
        int unpluggedUntil = -1;

        for (int t = 0; t < ticks; ++t)
        {
            noteUnitAndReplies();

            if (unpluggedUntil >= 0 && link.tick >= unpluggedUntil)
            {
                link.plug();
                unpluggedUntil = -1;
            }

            link.unitTakesDueReplies();

            if (random.nextInt (100) < 8)
            {
                const auto& c = controls[(size_t) random.nextInt ((int) controls.size())];
                const int code = randomCode (c);
                // A unit plugged back is given the plug-in's values: a turn
                // before that push is overwritten, as intended.
                const bool distinguishable = unpluggedUntil < 0 && link.bridge->getPhase() == running && ! recentlyShownOrSent (c.parameter, code) && link.shown (c.parameter) != code;
                link.turn (c.parameter, code);
                turnedTo[c.parameter].insert (code);
                last[c.parameter] = { Action::turn, link.tick, code, false, distinguishable };
            }
            if (random.nextInt (100) < 1)
                link.turnQuantize (random.nextBool());

            if (unpluggedUntil < 0)
            {
                const int reports = random.nextInt (10) == 0 ? 2 + random.nextInt (2) : 1;
                for (int r = 0; r < reports; ++r)
                    link.unitReports();
            }

            const int roll = random.nextInt (10);
            if (roll >= 2)
                link.ioReads();
            if (roll >= 8)
                link.ioCatchesUp();
            while (link.reportsUnread() > maxBacklog)
                link.ioReads();

            for (int p : automated)
            {
                if (random.nextBool())
                {
                    link.edit (p, randomValue (p));
                    last[p] = { Action::other, link.tick };
                }
            }

            if (random.nextInt (100) < 1)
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
                    last[c.parameter] = { Action::other, link.tick };
            }
            if (random.nextInt (100) < 1)
                link.editQuantize (random.nextBool());

            if (unpluggedUntil < 0 && random.nextInt (250) == 0)
            {
                link.unplug();
                unpluggedUntil = link.tick + 1 + random.nextInt (30);
                for (auto& [parameter, action] : last)
                    action.kind = Action::other;
            }

            if (random.nextInt (10) < 7)
                link.messageThreadRuns();

            link.advance();
        }

        if (unpluggedUntil >= 0)
            link.plug();

        link.quietFor (300);
        std::ostringstream fault;
        fault << link.disagreement();

        for (auto& [parameter, codes] : link.heardTurns())
            for (int code : codes)
                if (turnedTo[parameter].count (code) == 0)
                    fault << AutomatableParamNames[parameter] << ": " << code << " heard as a turn, never turned to; ";

        for (auto& [parameter, action] : last)
            if (action.kind == Action::turn && action.seen && action.distinguishable && link.storeCode (parameter) != action.code)
                fault << AutomatableParamNames[parameter] << ": the turn to " << action.code << " at t" << action.tick
                      << " lost, store " << link.storeCode (parameter) << "; ";

        return fault.str().empty() ? std::string() : fault.str() + "\n" + link.log.str();
    }
};
} // namespace

TEST (UnitLinkSchedules, EveryRandomScheduleEndsInStepWithNoLateWriteHeardAndTheLastTurnWinning)
{
    const auto* only = std::getenv ("KVQ_LINK_SEED");
    const auto* many = std::getenv ("KVQ_LINK_SCHEDULES");
    const std::uint32_t first = only != nullptr ? (std::uint32_t) std::strtoul (only, nullptr, 10) : 1u;
    const int count = only != nullptr ? 1 : (many != nullptr ? std::atoi (many) : 300);
    int failed = 0;

    for (int n = 0; n < count && failed < 3; ++n)
    {
        RandomLink schedule (first + (std::uint32_t) n);
        if (const auto fault = schedule.run(); ! fault.empty())
        {
            ++failed;
            ADD_FAILURE() << "seed " << schedule.seed << " (replay with KVQ_LINK_SEED=" << schedule.seed << "): " << fault;
        }
    }
}
