#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <functional>
#include "library/hid/HidDevice.h"
#include "library/params/ThreadBarierNonAutomatableParameter.h"
#include "plugin/hardware/HidAutomatableParameter.h"
#include "plugin/hardware/HidNonAutomatableParameter.h"
#include "plugin/hardware/UnitReport.h"

class KVQqParamsManager;

/** What the bridge does with the next report from its unit. */
enum BridgePhase : int
{
    awaitingFirstReport = 0, // keep it, read the firmware
    initialPush = 1,         // answer with every control
    running = 2,             // apply the report; answer when a change is pending
    holding = 3,             // a bulk change is under way: nothing
    pushAfterBulk = 4,       // as the initial push
    revertToUnit = 5,        // apply the first report and send it back
    revertSettling = 6       // skip one report
};

/** Keeps one processor's values and one unit in step: a handle per automatable
    value and one for QUANTIZE KNOBS carry codes both ways (HidCodeExchange
    states the model: what a reply carries, when a code is a turn, how late a
    reply may come); cross-thread setters carry the unit's meters, firmware,
    edition and connection to the store. A bulk change (preset load, reset)
    holds the unit, wins over turns heard before it and not yet in the store,
    and ends with one push of every control; a revert puts the unit's first
    report into the store whatever was sent and sends it back. Every reply (push, revert, answer,
    resend) is built by buildReport, so each exchange records what it carried;
    a failed write makes every control not yet shown go again at once.

    reportReceived and the connection notifications run with the device lock
    held: the report and true on the I/O thread, false on the I/O thread or on
    the message thread (a unit removed or given back); everything else on the
    message thread. The phase changes only by compare-exchange: the bridge's
    own steps move on only from the phase they served, so a hold, push or
    revert requested meanwhile is never lost.
*/
class KVQqHidBridge : public juce::HidDevice::Listener
{
public:
    /** The quiet time after which firmware that wants them gets a keep-alive. */
    static constexpr int keepAliveIntervalMs = 100;

    /** unitLost runs each time the bridge hears false, on that thread and
        under the device lock: it must never wait for the message thread. */
    KVQqHidBridge (KVQqParamsManager& store, std::function<void()> unitLost);
    ~KVQqHidBridge() override;

    void reportReceived (const juce::uint8* payload, int length, juce::uint8** reply, int* replySize) override;
    void connectionStateChanged (bool connected) override;
    /** A reply failed: every control not yet shown goes again with the next one. */
    void writeFailed() override;

    /** When a reply is wanted (everyControl: always), writes byte 4 and the
        code every control should show into the report; true when it did. */
    bool buildReport (juce::uint8* report, bool everyControl = false);
    /** adopt: the store and the next reply take every control as the report
        shows it (a revert). */
    void applyReport (const juce::uint8* report, bool adopt = false);

    /** Before a preset load or a reset: hold the unit still. */
    void beginBulkUpdate();
    /** After it: the next report carries every change at once. */
    void requestPushToUnit();
    /** Give the unit back the settings it had when it was connected. */
    void requestRevertToUnit();

    BridgePhase getPhase() const noexcept { return (BridgePhase) phase.load(); }
    float getFirmwareVersion() const noexcept { return firmware.load(); }

    juce::HidAutomatableParameter* getHandle (int index) const { return handles[index]; }
    juce::HidNonAutomatableParameter& getQuantizeHandle() const { return *quantize; }

    /** Hands everything waiting for the message loop to the store now (tests). */
    void deliverPendingChanges();

private:
    /** Moves to a requested phase unless the first report is still awaited. */
    bool requestPhase (BridgePhase);
    bool advance (int from, BridgePhase to) { return phase.compare_exchange_strong (from, (int) to); }
    void reply (const UnitReport::Bytes&, juce::uint8** reply, int* replySize);

    KVQqParamsManager& store;
    const std::function<void()> unitLost;
    UnitReport::Bytes lastReport {};
    bool hasApplied = false; // I/O thread
    // Numbers the replies for every handle: what one control shows tells the
    // others which replies the unit has taken.
    std::shared_ptr<juce::HidReplyLedger> ledger;
    juce::OwnedArray<juce::HidAutomatableParameter> handles;
    std::unique_ptr<juce::HidNonAutomatableParameter> quantize;

    std::unique_ptr<juce::ThreadBarierNonAutomatableParameter> isConnected, firmwareVersion, limitedEdition;
    std::unique_ptr<juce::ThreadBarierNonAutomatableParameter> meters[UnitReport::numMeters];

    std::atomic<int> phase { awaitingFirstReport };
    UnitReport::Bytes firstReport {};
    std::atomic<float> firmware { 0.0f };
    bool keepAliveSent = false; // "never" until the first reply or keep-alive
    juce::int64 keepAliveStamp = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqHidBridge)
};
