#include "support/UnitLinkFixture.h"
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

TEST_F (KVQqHidBridgeTest, AnUnansweredWriteIsResentEverySecondUntilTheUnitShowsIt)
{
    auto unit = attach (1003);
    auto& p = addProcessor();
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (unitShows (*unit, gainByte, 80));

    unit->setWriteMode (HidVirtualUnit::WriteMode::ignore);
    unit->clearOutputs();
    ProcessorFixture::edit (p, LO_BOOST, 3.7f);

    auto repliesWith37 = [&] {
        int n = 0;
        for (auto& r : replies (*unit))
            n += r.payloadByte (loBoostByte) == 37 ? 1 : 0;
        return n;
    };

    ASSERT_TRUE (waitFor ([&] { return repliesWith37() == 1; }));

    for (int resend = 2; resend <= 3; ++resend)
    {
        clock.advance (999);
        fireEchoChecks (p);
        pump();
        EXPECT_EQ (repliesWith37(), resend - 1) << "resent before 1000 ms";
        clock.advance (1);
        fireEchoChecks (p);
        EXPECT_TRUE (waitFor ([&] { return repliesWith37() == resend; })) << "resend " << resend;
    }

    unit->setWriteMode (HidVirtualUnit::WriteMode::adopt);
    clock.advance (1000);
    fireEchoChecks (p);
    ASSERT_TRUE (unitShows (*unit, loBoostByte, 37));
    auto* handle = p.getHidBridge()->getHandle (LO_BOOST);
    EXPECT_TRUE (waitFor ([&] { return handle->getCodes().getAwaited() == HidCodeExchange::none; }));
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

        int polls = 0;
        ASSERT_TRUE (waitFor ([&] {
            if (++polls % 20 == 0)
            {
                p.getUnitClaim().timerCallback();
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

    ASSERT_TRUE (waitFor ([&] { return p.getProductParams().getAutomatableValue (LO_BOOST) == 2.0f; }));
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
