/*
 * Turns reports from the unit into store changes, and store changes into replies, one report at a
 * time. A phase decides whether a report is kept, answered with all controls, applied or ignored;
 * requests from the message thread change that phase and the next report acts on it. Applying
 * feeds codes to the handles, which then decide what buildReport writes, while the shared ledger
 * numbers those replies. Loss of the unit sends the phase back to waiting for a first report.
 */
#include "plugin/hardware/KVQqHidBridge.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/hardware/UnitClock.h"

using namespace juce;

KVQqHidBridge::KVQqHidBridge (KVQqParamsManager& s, std::function<void()> lost)
    : store (s), unitLost (std::move (lost)), ledger (std::make_shared<HidReplyLedger>())
{
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        const auto* control = UnitReport::findControl (i);

        // Added in parameter order, so a handle's place in the array is its parameter index;
        // applyReport and getHandle rely on that.
        auto* handle = handles.add (new HidAutomatableParameter (
            store, i,
            [i] (int raw) { return UnitReport::codeToValue (i, raw); },
            [i] (float value) { return UnitReport::valueToCode (i, value); },
            [control] (uint8* report, int code) {
                if (control != nullptr)
                    UnitReport::writeCode (*control, report, code);
            }));

        handle->shareLedger (ledger);
        store.addAutomatableListener (handle, i, true);
        // The handle listens before the value is read, so a change in between still reaches it.
        handle->setFromValue (store.getAutomatableValue (i));
    }

    quantize = std::make_unique<HidNonAutomatableParameter> (
        store, QUANTIZE_KNOBS,
        [] (int32 raw) { return var (UnitReport::codeToQuantize (raw)); },
        [] (const var& value) { return std::optional<int32> (UnitReport::quantizeToCode ((bool) value)); },
        [] (uint8* report, int32 code) { UnitReport::writeQuantizeCode (report, code); },
        [] (const uint8* report) { return (int32) UnitReport::readQuantizeCode (report); });
    quantize->shareLedger (ledger);

    isConnected = std::make_unique<ThreadBarierNonAutomatableParameter> (&store, IS_CONNECTED);
    firmwareVersion = std::make_unique<ThreadBarierNonAutomatableParameter> (&store, FIRMWARE_VERSION);
    limitedEdition = std::make_unique<ThreadBarierNonAutomatableParameter> (&store, LIMITED_EDITION);

    for (int m = 0; m < UnitReport::numMeters; ++m)
        meters[m] = std::make_unique<ThreadBarierNonAutomatableParameter> (&store, HARDWARE_IN_LEVEL_L + m);
}

KVQqHidBridge::~KVQqHidBridge()
{
    // The store must drop these pointers before the handles are deleted; quantize removes itself
    // in its own destructor.
    for (auto* handle : handles)
        store.removeAutomatableListener (handle, handle->getIndex());

    quantize.reset();
    handles.clear();
}

//==============================================================================
void KVQqHidBridge::reply (const UnitReport::Bytes& bytes, uint8** replyBuffer, int* replySize)
{
    std::memcpy (*replyBuffer, bytes.data(), UnitReport::size);
    (*replyBuffer)[UnitReport::markerByte] = UnitReport::replyMarker;
    *replySize = UnitReport::size;
}

void KVQqHidBridge::reportReceived (const uint8* payload, int length, uint8** replyBuffer, int* replySize)
{
    // A short report is dropped whole: the phase stays and no keep-alive goes out.
    if (length < UnitReport::size || replyBuffer == nullptr || *replyBuffer == nullptr || replySize == nullptr)
        return;

    UnitReport::Bytes report;
    std::memcpy (report.data(), payload, UnitReport::size);
    bool replied = false;

    // The phase is read once and p is what advance expects. If a hold arrives while the initial
    // push is built, the phase is 3, not 1, and the step to running fails, so the hold stands.
    switch (const int p = phase.load())
    {
        case awaitingFirstReport:
        {
            firstReport = report;
            const auto version = UnitReport::readFirmware (report.data());
            firmware.store (version);
            firmwareVersion->set ((double) version);
            // The firmware must be stored before this step, since the push that follows uses it to
            // decide whether quantize is carried.
            advance (p, initialPush);
            break;
        }

        case initialPush:
        case pushAfterBulk:
        {
            // Starting from the received report sends back the bytes no control writes as they
            // came, apart from the flag and marker bytes.
            auto out = report;
            buildReport (out.data(), true);
            reply (out, replyBuffer, replySize);
            replied = true;
            advance (p, running);
            break;
        }

        case running:
        {
            // Applied before the reply is built, so a turn in this report is known when the
            // handles choose their codes.
            applyReport (report.data());
            auto out = report;

            if (buildReport (out.data()))
            {
                reply (out, replyBuffer, replySize);
                replied = true;
            }
            break;
        }

        case revertToUnit:
        {
            // What the unit shows now is heard as in any report; then the first
            // report's settings are the targets, and go out as a reply like any.
            applyReport (report.data());
            applyReport (firstReport.data(), true);
            auto out = firstReport;
            buildReport (out.data(), true);
            // buildReport has set this byte to 0xff; a revert sends the unit's own value back.
            out[UnitReport::replyFlagByte] = firstReport[UnitReport::replyFlagByte];
            reply (out, replyBuffer, replySize);
            replied = true;
            advance (p, revertSettling);
            break;
        }

        case revertSettling:
            // This report is neither applied nor answered, though the keep-alive check below still
            // runs.
            advance (p, running);
            break;

        case holding:
        default:
            break;
    }

    if (! UnitReport::hasQuantizeAndKeepAlive (firmware.load()))
        return;

    const auto now = UnitClock::now();

    // With a stamp of 1000, a report at 1100 gets nothing and one at 1101 gets a keep-alive; a
    // real reply passes this test and restarts the wait.
    if (! replied && keepAliveSent && now - keepAliveStamp <= keepAliveIntervalMs)
        return;

    if (! replied)
    {
        // A keep-alive carries no control codes, so it takes no number from the ledger.
        std::memset (*replyBuffer, 0, UnitReport::size);
        *replySize = UnitReport::size;
    }

    keepAliveSent = true;
    keepAliveStamp = now;
}

void KVQqHidBridge::connectionStateChanged (bool connected)
{
    isConnected->set (connected);

    if (connected)
        return;

    // A plain store: losing the unit overrides a hold, push or revert, and the initial push after
    // the next first report carries the values anyway.
    phase.store (awaitingFirstReport);

    for (auto* handle : handles)
        handle->forgetUnit();

    quantize->forgetUnit();
    ledger->forget();

    if (unitLost != nullptr)
        unitLost();
}

//==============================================================================
bool KVQqHidBridge::buildReport (uint8* report, bool everyControl)
{
    // Firmware without quantize is not sent its code, so a pending quantize change must not ask
    // for a reply that would leave it out.
    const bool quantized = UnitReport::hasQuantizeAndKeepAlive (firmware.load());
    bool wanted = everyControl || (quantized && quantize->isPending());

    for (auto* handle : handles)
        wanted = wanted || handle->getCodes().isPending();

    if (! wanted)
        return false;

    // Every control, wanted or not: a byte copied from the report answered
    // could be older than a write of ours the unit has not shown yet.
    report[UnitReport::replyFlagByte] = 0xff;
    // All carries up to endReply share one number, which lets the ledger compare controls.
    ledger->beginReply();

    for (auto* handle : handles)
        handle->forceSend (report);

    if (quantized)
        quantize->forceSend (report);

    ledger->endReply();
    return true;
}

void KVQqHidBridge::applyReport (const uint8* report, bool adopt)
{
    const bool quantized = UnitReport::hasQuantizeAndKeepAlive (firmware.load());

    if (adopt)
    {
        // The ledger is not told: a revert passes the stored first report here, not what the unit
        // shows now.
        for (auto& control : UnitReport::getControls())
            handles[control.parameter]->adoptFromHardware (UnitReport::readCode (control, report));

        if (quantized)
            quantize->adoptFromHardware (UnitReport::readQuantizeCode (report));

        return;
    }

    // Every report, repeated or not: how many came since a reply bounds how
    // late it can still be taken; what all controls show together tells the
    // ledger which replies the unit has taken.
    ledger->beginReport();

    for (auto& control : UnitReport::getControls())
        handles[control.parameter]->setFromHardware (UnitReport::readCode (control, report));

    if (quantized)
        quantize->setFromHardware (UnitReport::readQuantizeCode (report));

    ledger->endReport();

    // Readings that did not move are not handed on again: each hand-over is a
    // message to the message thread.
    const auto moved = [this, report] (int offset, int bytes) {
        return ! hasApplied || std::memcmp (report + offset, lastReport.data() + offset, (size_t) bytes) != 0;
    };

    // A meter takes two bytes, so meter 1 is compared at meterByte + 2; on the first report
    // applied, all readings count as moved.
    for (int m = 0; m < UnitReport::numMeters; ++m)
        if (moved (UnitReport::meterByte + 2 * m, 2))
            meters[m]->set ((double) UnitReport::readMeter (report, m));

    if (moved (UnitReport::flagsByte, 1))
        limitedEdition->set ((report[UnitReport::flagsByte] & UnitReport::limitedEditionFlag) != 0);

    // Saved after the comparisons, which need the previous report.
    std::memcpy (lastReport.data(), report, UnitReport::size);
    hasApplied = true;
}

void KVQqHidBridge::writeFailed()
{
    for (auto* handle : handles)
        handle->resendTarget();

    quantize->resendTarget();
}

//==============================================================================
bool KVQqHidBridge::requestPhase (BridgePhase target)
{
    // Before the first report the initial push carries every value anyway; a
    // revert then would send the all-zero first report, a hold would skip the
    // firmware read.
    for (int p = phase.load();;)
    {
        if (p == awaitingFirstReport)
            return false;

        // On failure p holds the phase found instead, so the loop checks again for a lost unit
        // before it retries.
        if (phase.compare_exchange_weak (p, (int) target))
            return true;
    }
}

void KVQqHidBridge::beginBulkUpdate()
{
    // The bulk change comes after any turn heard and not yet in the store; the
    // push that ends it carries every control.
    for (auto* handle : handles)
        handle->yieldWaitingTurn();

    quantize->yieldWaitingTurn();
    requestPhase (holding);
}

void KVQqHidBridge::requestPushToUnit()
{
    requestPhase (pushAfterBulk);
}

void KVQqHidBridge::requestRevertToUnit()
{
    requestPhase (revertToUnit);
}

void KVQqHidBridge::deliverPendingChanges()
{
    for (auto* handle : handles)
        handle->deliverPendingChange();

    quantize->deliverPendingChange();
    isConnected->flush();
    firmwareVersion->flush();
    limitedEdition->flush();

    for (auto& m : meters)
        m->flush();
}
