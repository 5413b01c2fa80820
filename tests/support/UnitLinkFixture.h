#pragma once

#include "support/hid/HidVirtualBus.h"
#include "plugin/hardware/KVQqHidBridge.h"
#include "plugin/hardware/KVQqHidManager.h"
#include "support/FakeClock.h"
#include "support/ParamsRecorder.h"
#include "support/ProcessorFixture.h"
#include "support/TestPrinters.h"
#include "support/UnitLinkTimers.h"

// Real processors and simulated units on a virtual bus, end to end: the shared
// unit manager, its I/O thread and every processor's bridge are the product's.
// The unit link's clock is moved by hand; waits are bounded and run the
// message loop.
struct UnitLinkFixture : ::testing::Test
{
    ProcessorTestHome home;
    FakeUnitClock clock;
    juce::HidVirtualBus bus;
    std::vector<std::unique_ptr<KVQqPluginInstance>> processors;

    static constexpr int patienceMs = 10000;

    void TearDown() override { processors.clear(); }

    // Payload byte of a control byte, as the simulated unit numbers them.
    static int unitControl (int payloadByte) { return payloadByte - 12; }

    juce::HidVirtualUnit::Ptr attach (juce::uint32 serial, juce::uint8 firmware = 0x12)
    {
        auto unit = bus.attachUnit();
        unit->setSerialNumber (serial);
        unit->setFirmware (firmware);
        return unit;
    }

    KVQqPluginInstance& addProcessor (juce::int64 serial = 0)
    {
        auto p = ProcessorFixture::makeProcessor();

        if (serial != 0)
            p->getProductParams().setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, juce::var (serial));

        processors.push_back (std::move (p));
        return *processors.back();
    }

    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = patienceMs)
    {
        return juce::HidVirtualBus::waitUntil (condition, timeoutMs);
    }

    // Runs the message loop for a few passes without waiting on anything.
    static void pump (int passes = 20)
    {
        for (int i = 0; i < passes; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    static bool isConnected (KVQqPluginInstance& p)
    {
        return (bool) p.getProductParams().getNonAutomatableValue (IS_CONNECTED);
    }

    static bool isRunning (KVQqPluginInstance& p)
    {
        auto* b = p.getHidBridge();
        return isConnected (p) && b != nullptr && b->getPhase() == running;
    }

    // Every value the bridge wrote has come back from the unit.
    static bool isSettled (KVQqPluginInstance& p)
    {
        auto* b = p.getHidBridge();
        if (b == nullptr)
            return false;
        for (auto& control : UnitReport::getControls())
            if (b->getHandle (control.parameter)->getCodes().getAwaited() != juce::HidCodeExchange::none)
                return false;
        return true;
    }

    // Waits until the processor has claimed a unit, pushed its values and seen
    // them come back, stepping its reconnect timer by hand so no test waits a
    // second per try.
    static bool connect (KVQqPluginInstance& p, int timeoutMs = patienceMs)
    {
        int polls = 0;
        return waitFor ([&] {
            if (! isConnected (p) && p.getHidBridge() != nullptr && p.getHidBridge()->getPhase() == awaitingFirstReport && ++polls % 20 == 0)
                p.getUnitClaim().timerCallback();

            return isRunning (p) && isSettled (p);
        },
                        timeoutMs);
    }

    // Stops the unit's own reports and waits until each one it made has been
    // answered. From then on only report() makes one, so a reply built from a
    // report older than a change the test makes on the unit (which would put
    // the report's codes back on it) cannot be on its way.
    static bool manualReports (juce::HidVirtualUnit& unit)
    {
        unit.setReportPeriodMs (0);
        return waitFor ([&] { return unit.isCaughtUp(); });
    }

    // The unit sends one report and the bridge answers it: on return the
    // report is applied and a reply made to it has reached the unit.
    static bool report (juce::HidVirtualUnit& unit)
    {
        const int before = unit.getNumReportsHandled();
        unit.pushReport();
        return waitFor ([&] { return unit.getNumReportsHandled() > before && unit.isCaughtUp(); });
    }

    // Waits until the unit reports this code in a payload byte.
    static bool unitShows (juce::HidVirtualUnit& unit, int payloadByte, int code)
    {
        return waitFor ([&] { return unit.getPayloadByte (payloadByte) == code; });
    }

    // Replies the unit got since the last clear (marker 6 in byte 0).
    static std::vector<juce::HidVirtualOutput> replies (const juce::HidVirtualUnit& unit)
    {
        std::vector<juce::HidVirtualOutput> result;
        for (auto& o : unit.getOutputs())
            if (o.payloadSize() >= UnitReport::size && o.payloadByte (0) == UnitReport::replyMarker)
                result.push_back (o);
        return result;
    }

    static bool isKeepAlive (const juce::HidVirtualOutput& o)
    {
        if (o.payloadSize() < UnitReport::size)
            return false;
        for (int i = 0; i < UnitReport::size; ++i)
            if (o.payloadByte (i) != 0)
                return false;
        return true;
    }

    // Fires the echo checks of a processor's bridge that are running and due
    // (after moving the clock), as the message loop would once that time passed.
    void fireEchoChecks (KVQqPluginInstance& p)
    {
        if (auto* b = p.getHidBridge())
            timers.runDue (*b, UnitLinkTimers::echoChecksOnly);
    }

    UnitLinkTimers timers;
};

// What the host sees of a processor: parameter changes and gestures, in order.
struct HostRecorder : juce::AudioProcessorListener
{
    struct Event
    {
        char kind;
        int index;
        float value;
    }; // 'v' value, 'b' begin, 'e' end
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override { events.push_back ({ 'v', index, v }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0 }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0 }); }

    juce::String kindsOf (int index) const
    {
        juce::String s;
        for (auto& e : events)
            if (e.index == index)
                s << juce::String::charToString (e.kind);
        return s;
    }
};
