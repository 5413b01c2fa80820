#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <functional>
#include <optional>
#include "library/params/VtParamsManager.h"
#include "plugin/hardware/HidCodeExchange.h"
#include "plugin/hardware/UnitClock.h"

namespace juce
{

/** How raw codes of one type are held in a code exchange: integers widened to
    64 bits, vars each in a shared pointer of their own. */
template <typename CodeType>
struct HidRawCodes
{
    using Exchange = HidCodeExchange;

    static Exchange::Code toCode (CodeType raw) { return (Exchange::Code) raw; }
    static CodeType fromCode (Exchange::Code code) { return (CodeType) code; }
    /** A re-queued "none" must never reach the unit. */
    static bool isWritable (Exchange::Code code) { return code >= 0; }
};

template <>
struct HidRawCodes<var>
{
    using Exchange = HidVarCodeExchange;

    static Exchange::Code toCode (const var& raw) { return std::make_shared<const var> (raw); }
    static var fromCode (const Exchange::Code& code) { return code != nullptr ? *code : var(); }
    static bool isWritable (const Exchange::Code& code) { return code != nullptr; }
};

/** The unit's side of one non-automatable value: a store change goes out as a
    raw code with the next report and, like an automatable one, is sent again
    until the unit shows it and no older code of ours can still reach it
    (HidCodeExchange states the model); a code the unit reports on its own is
    written to the store (no gesture: nothing here is automated).

    Registers itself with the store and queues the current value when made.
    setFromHardware and sendIfNeeded run on the I/O thread, the rest on the
    message thread. CodeType is the raw code's type: an integer width, or var
    for codes compared with var equality.
*/
template <typename CodeType>
class HidNonAutomatableParameterOf : public VtParamsManager::NonAutomatableParamListener,
                                     private AsyncUpdater,
                                     public Timer
{
public:
    using Raw = HidRawCodes<CodeType>;
    using Exchange = typename Raw::Exchange;
    using RawToValue = std::function<var (const CodeType&)>;
    using ValueToRaw = std::function<std::optional<CodeType> (const var&)>; // empty: nothing to send
    using Writer = std::function<void (uint8*, const CodeType&)>;
    /** What a report holds for this value (empty: not known). */
    using Reader = std::function<CodeType (const uint8*)>;

    HidNonAutomatableParameterOf (VtParamsManager& s, int i, RawToValue r2v, ValueToRaw v2r, Writer w, Reader r = {})
        : store (s), index (i), rawToValue (std::move (r2v)), valueToRaw (std::move (v2r)), writer (std::move (w)), reader (std::move (r))
    {
        queueValue (store.getNonAutomatableValue (index));
        store.addNonAutomatableListener (this, index, true);
    }

    ~HidNonAutomatableParameterOf() override
    {
        store.removeNonAutomatableListener (this, index);
        cancelPendingUpdate();
        stopTimer();
    }

    void queueValue (const var& value)
    {
        if (auto code = valueToRaw (value))
            codes.queue (Raw::toCode (*code));
    }

    bool isPending() const noexcept { return codes.isPending(); }

    /** When a reply is wanted for this value, writes its code into the report
        (see forceSend); true when it did. */
    bool sendIfNeeded (uint8* report)
    {
        if (! codes.isPending())
            return false;

        forceSend (report);
        return true;
    }

    /** Writes the code the unit should show into a reply, wanted or not. */
    void forceSend (uint8* report)
    {
        const auto shown = reader != nullptr ? Raw::toCode (reader (report)) : Exchange::none;
        const auto code = codes.carry (shown, UnitClock::now());

        if (Raw::isWritable (code))
            writer (report, Raw::fromCode (code));

        if (codes.getAwaited() != Exchange::none && ! isTimerRunning())
            startTimerOnClock (UnitClock::now(), Exchange::resendIntervalMs);
    }

    void setFromHardware (const CodeType& raw)
    {
        if (codes.arrive (Raw::toCode (raw), UnitClock::now()) == Exchange::Arrival::received)
            triggerAsyncUpdate();
    }

    /** A code from the unit the store takes whatever was sent (I/O thread). */
    void adoptFromHardware (const CodeType& raw)
    {
        codes.adopt (Raw::toCode (raw));
        triggerAsyncUpdate();
    }

    void nonAutomatableParamChanged (int, const var& value) override
    {
        // A turn not yet in the store yields to any store change told after it.
        if (value.hasSameTypeAs (lastValue) && value == lastValue && ! codes.isTurnWaiting())
            return;

        lastValue = value;
        queueValue (value);
    }

    void timerCallback() override
    {
        const auto now = UnitClock::now();
        codes.fireEchoTimer (
            now, [this] { stopTimer(); }, [this, now] (int ms) { startTimerOnClock (now, ms); });
    }

    /** When the echo check last started is due to fire, on UnitClock. */
    int64 getTimerDue() const noexcept { return timerDue.load(); }

    /** Applies a received code now instead of waiting for the message loop. */
    void deliverPendingChange() { handleUpdateNowIfNeeded(); }

    /** A bulk change begins (message thread): a turn not yet in the store
        yields to it, and the unit is sent the store's value instead. */
    void yieldWaitingTurn()
    {
        if (codes.isTurnWaiting())
        {
            lastValue = store.getNonAutomatableValue (index);
            queueValue (lastValue);
        }
    }

    /** The unit is gone: what it showed is unknown until it reports again. */
    void forgetUnit() { codes.forgetUnit(); }
    /** A reply may not have reached the unit (I/O thread): the target goes again. */
    void resendTarget() { codes.resend(); }
    /** Numbers replies with the other controls of the unit (see HidReplyLedger). */
    void shareLedger (std::shared_ptr<HidReplyLedger> ledger) { codes.setLedger (std::move (ledger)); }

    const Exchange& getCodes() const noexcept { return codes; }
    int getIndex() const noexcept { return index; }

private:
    void startTimerOnClock (int64 now, int intervalMs)
    {
        timerDue = now + intervalMs;
        startTimer (intervalMs);
    }

    void handleAsyncUpdate() override
    {
        typename Exchange::Code code;

        if (! codes.takeReceived (code))
            return;

        lastValue = rawToValue (Raw::fromCode (code));
        store.setNonAutomatableValue (this, index, lastValue);
    }

    VtParamsManager& store;
    const int index;
    Exchange codes;
    var lastValue { -1.0 };
    RawToValue rawToValue;
    ValueToRaw valueToRaw;
    Writer writer;
    Reader reader;
    std::atomic<int64> timerDue { 0 }; // started on the I/O thread too

    JUCE_DECLARE_NON_COPYABLE (HidNonAutomatableParameterOf)
};

/** 32-bit codes: the one the bridge makes (QUANTIZE KNOBS). */
class HidNonAutomatableParameter : public HidNonAutomatableParameterOf<int32>
{
public:
    using HidNonAutomatableParameterOf<int32>::HidNonAutomatableParameterOf;
};

using HidNonAutomatableParameter_INT = HidNonAutomatableParameterOf<int32>;
using HidNonAutomatableParameter_INT64 = HidNonAutomatableParameterOf<int64>;
using HidNonAutomatableParameter_VAR = HidNonAutomatableParameterOf<var>;

} // namespace juce
