#pragma once

#include "library/params/VtDawParameter.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/hardware/KVQqHidBridge.h"
#include "plugin/hardware/UnitReport.h"
#include "support/FakeClock.h"
#include "support/StoreFixture.h"
#include "support/UnitLinkTimers.h"

#include <deque>
#include <map>
#include <sstream>

// The unit link played out on one thread, one report period at a time: a real
// store and bridge; a simulated unit with its own report clock that takes the
// plug-in's replies in order, each after a delay; an I/O thread that reads the
// unit's reports late and in bursts; a message thread that hands turns to the
// store late. Tests script it step by step, or let a seed choose every step, so
// a failing schedule replays and becomes a fixed case.
class UnitLinkSchedule
{
public:
    static constexpr int periodMs = 10;
    using Payload = UnitReport::Bytes;

    UnitLinkSchedule()
    {
        store = std::make_unique<KVQqParamsManager> (nullptr);
        for (int i = 0; i < store->getNumAutomatableParameters(); ++i)
            hostParams.add (store->getHostParameter (i));
        store->setClock (undoClock);

        bridge = std::make_unique<KVQqHidBridge> (*store, nullptr);
        for (auto& c : UnitReport::getControls())
            store->addAutomatableListener (&turns, c.parameter, true);

        unit[9] = 0x12; // firmware 1.2: QUANTIZE KNOBS and keep-alives
        unit[1] = 0x4b;
        plug();
    }

    ~UnitLinkSchedule()
    {
        for (auto& c : UnitReport::getControls())
            store->removeAutomatableListener (&turns, c.parameter);
        bridge.reset();
        store.reset();
        hostParams.clear();
    }

    //==============================================================================
    // The unit
    int shown (int parameter) const { return UnitReport::readCode (*UnitReport::findControl (parameter), unit.data()); }
    bool shownQuantize() const { return UnitReport::readQuantizeCode (unit.data()) != 0; }

    /** The user turns a control on the unit. */
    void turn (int parameter, int code)
    {
        UnitReport::writeCode (*UnitReport::findControl (parameter), unit.data(), code);
        log << "t" << tick << " turn " << AutomatableParamNames[parameter] << "=" << code << "\n";
    }

    void turnQuantize (bool on)
    {
        UnitReport::writeQuantizeCode (unit.data(), UnitReport::quantizeToCode (on));
        log << "t" << tick << " turn QUANTIZE=" << on << "\n";
    }

    /** The unit makes a report; the I/O thread reads it later. */
    void unitReports()
    {
        if (plugged)
            reports.push_back (unit);
    }

    /** The unit takes the oldest reply it holds; false when it holds none. */
    bool unitTakesReply()
    {
        if (inbox.empty())
            return false;

        log << "t" << tick << " unit takes a reply\n";
        const auto reply = inbox.front().bytes;
        inbox.pop_front();

        for (auto& c : UnitReport::getControls())
            if (c.bit == 0)
                unit[(size_t) c.byte] = reply[(size_t) c.byte];

        const auto writable = (uint8_t) (UnitReport::engageFlag | UnitReport::quantizeFlag);
        unit[UnitReport::flagsByte] = (uint8_t) ((unit[UnitReport::flagsByte] & ~writable) | (reply[UnitReport::flagsByte] & writable));
        return true;
    }

    /** Takes, in order, every reply whose delay has passed, unless busy. */
    void unitTakesDueReplies()
    {
        while (tick >= busyUntil && ! inbox.empty() && inbox.front().takeAt <= tick)
            unitTakesReply();
    }

    /** The oldest reply the unit holds never reaches it (lost on the bus). */
    bool unitLosesReply()
    {
        if (inbox.empty())
            return false;

        log << "t" << tick << " a reply is lost\n";
        inbox.pop_front();
        return true;
    }

    /** The unit takes no reply until this tick (unitTakesDueReplies). */
    int busyUntil = 0;

    int repliesHeld() const { return (int) inbox.size(); }

    /** How many periods after it was written the unit takes each reply (none: a
        test takes them itself, or quietFor at once). */
    std::function<int()> replyDelay;

    /** Whether the write of a reply fails (the platform says so at once) or
        the reply is lost without a word; none: neither. */
    std::function<bool()> writeFails, replyLost;

    /** Replies written so far (failed and lost ones included). */
    int repliesWritten = 0;

    //==============================================================================
    // The I/O thread: reads reports in the order they were made and answers them.
    bool ioReads()
    {
        if (reports.empty())
            return false;

        if (onRead != nullptr)
            onRead (reports.front(), bridge->getPhase());

        const auto report = reports.front();
        reports.pop_front();

        Payload out {};
        auto* outPtr = out.data();
        int size = -1;
        bridge->reportReceived (report.data(), UnitReport::size, &outPtr, &size);

        if (size == UnitReport::size && out[0] == UnitReport::replyMarker)
        {
            ++repliesWritten;
            log << "t" << tick << " reply";
            for (auto& c : UnitReport::getControls())
                log << " " << UnitReport::readCode (c, out.data());
            log << " q" << (int) UnitReport::readQuantizeCode (out.data());

            if (writeFails != nullptr && writeFails())
            {
                log << " fails\n";
                bridge->writeFailed();
            }
            else if (replyLost != nullptr && replyLost())
            {
                log << " is lost\n";
            }
            else
            {
                log << "\n";
                inbox.push_back ({ out, replyDelay != nullptr ? tick + replyDelay() : std::numeric_limits<int>::max() });
            }
        }
        return true;
    }

    /** Sees each report as the bridge reads it, with the phase it reads it in. */
    std::function<void (const Payload&, BridgePhase)> onRead;

    int reportsUnread() const { return (int) reports.size(); }

    void ioCatchesUp()
    {
        while (ioReads())
        {
        }
    }

    //==============================================================================
    // The message thread
    void edit (int parameter, float value)
    {
        StoreFixture::dragIn (*store, parameter, value);
        log << "t" << tick << " edit " << AutomatableParamNames[parameter] << "=" << value << "\n";
    }

    void editQuantize (bool on)
    {
        store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, on);
        log << "t" << tick << " edit QUANTIZE=" << on << "\n";
    }

    /** A preset load or a reset: the unit is held, values change, one push. */
    void bulk (const std::vector<std::pair<int, float>>& values)
    {
        bridge->beginBulkUpdate();
        for (auto& [parameter, value] : values)
            store->setAutomatableValue (nullptr, parameter, value);
        bridge->requestPushToUnit();
        log << "t" << tick << " bulk of " << values.size() << "\n";
    }

    /** "Give the unit back its settings": the first report of the connection. */
    void revert()
    {
        bridge->requestRevertToUnit();
        log << "t" << tick << " revert\n";
    }

    /** Every control goes to the unit with the next report. */
    void push()
    {
        bridge->requestPushToUnit();
        log << "t" << tick << " push\n";
    }

    /** Hands turns heard to the store and runs every timer the product has
        running and due. */
    void messageThreadRuns()
    {
        bridge->deliverPendingChanges();
        timers.runDue (*bridge);
    }

    //==============================================================================
    void unplug()
    {
        plugged = false;
        reports.clear();
        inbox.clear();
        bridge->connectionStateChanged (false);
        log << "t" << tick << " unplug\n";
    }

    void plug()
    {
        plugged = true;
        bridge->connectionStateChanged (true);
        log << "t" << tick << " plug\n";
    }

    /** One tick (a report period unless a test sets another) passes on the link's clock. */
    void advance (int periods = 1)
    {
        clock.advance (periods * tickMs);
        tick += periods;
    }

    int tickMs = periodMs;

    /** The link with nobody acting: every report read at once, every reply taken
        at once, the message thread running. */
    void quietFor (int periods)
    {
        for (int i = 0; i < periods; ++i)
        {
            while (unitTakesReply())
            {
            }
            unitReports();
            ioCatchesUp();
            messageThreadRuns();
            advance();
        }
    }

    /** Connects: the first report, the push, its echo. */
    void connect()
    {
        quietFor (4);
    }

    //==============================================================================
    int storeCode (int parameter) const { return UnitReport::valueToCode (parameter, store->getAutomatableValue (parameter)); }
    bool storeQuantize() const { return (bool) store->getNonAutomatableValue (QUANTIZE_KNOBS); }

    /** Every way the link can be out of step once quiet; empty when none. */
    std::string disagreement() const
    {
        std::ostringstream out;

        for (auto& c : UnitReport::getControls())
        {
            const int i = c.parameter;
            const auto& codes = bridge->getHandle (i)->getCodes();
            if (shown (i) != storeCode (i))
                out << AutomatableParamNames[i] << ": unit " << shown (i) << ", store " << storeCode (i) << "; ";
            if (codes.isPending() || (codes.getAwaited() != juce::HidCodeExchange::none && codes.getUnitCode() != codes.getTarget()))
                out << AutomatableParamNames[i] << ": still sending " << codes.getTarget() << " (" << codes.getNumListed()
                    << " codes listed, the unit showing " << codes.getUnitCode() << "); ";
            auto* host = dynamic_cast<juce::VtDawParameter*> (store->getHostParameter (i));
            if (host != nullptr && host->getRealValue() != store->getAutomatableValue (i))
                out << AutomatableParamNames[i] << ": host " << host->getRealValue() << ", store " << store->getAutomatableValue (i) << "; ";
        }

        if (shownQuantize() != storeQuantize())
            out << "QUANTIZE: unit " << shownQuantize() << ", store " << storeQuantize() << "; ";

        return out.str();
    }

    /** Controls whose echo check still runs: the unit shows the target, but a
        code of ours no report showed may still reach it (until the late bound). */
    std::string stillWatching() const
    {
        std::ostringstream out;

        for (auto& c : UnitReport::getControls())
            if (const auto& codes = bridge->getHandle (c.parameter)->getCodes(); codes.getAwaited() != juce::HidCodeExchange::none)
                out << AutomatableParamNames[c.parameter] << ": still watching for " << codes.getTarget() << " ("
                    << codes.getNumListed() << " codes listed); ";

        if (bridge->getQuantizeHandle().getCodes().getAwaited() != juce::HidCodeExchange::none)
            out << "QUANTIZE: still watching; ";

        return out.str();
    }

    /** Codes the store took from the unit as turns, per control, in order. */
    const std::map<int, std::vector<int>>& heardTurns() const { return turns.heard; }
    /** The tick at which each of them was heard. */
    const std::map<int, std::vector<int>>& heardTicks() const { return turns.heardAt; }

    FakeUnitClock clock;
    FakeClock undoClock;
    std::unique_ptr<KVQqParamsManager> store;
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams;
    std::unique_ptr<KVQqHidBridge> bridge;
    Payload unit {};
    int tick = 0;
    std::ostringstream log;

private:
    struct Reply
    {
        Payload bytes;
        int takeAt;
    };

    struct TurnLog : juce::VtParamsManager::AutomatableParamListener
    {
        UnitLinkSchedule& owner;
        std::map<int, std::vector<int>> heard, heardAt;
        explicit TurnLog (UnitLinkSchedule& o) : owner (o) {}

        void automatableParamChangedBy (AutomatableParamListener* source, int index, float value) override
        {
            if (owner.bridge != nullptr && source == owner.bridge->getHandle (index))
            {
                heard[index].push_back (UnitReport::valueToCode (index, value));
                heardAt[index].push_back (owner.tick);
                owner.log << "t" << owner.tick << " heard " << AutomatableParamNames[index] << "=" << heard[index].back() << "\n";
            }
        }
    } turns { *this };

    UnitLinkTimers timers;
    bool plugged = false;
    std::deque<Payload> reports;
    std::deque<Reply> inbox;
};
