#pragma once

#include <JuceHeader.h>
#include <functional>
#include <optional>
#include "library/params/VtParamsManager.h"
#include "plugin/hardware/HidCodeExchange.h"
#include "plugin/hardware/UnitClock.h"

namespace juce
{

/** The unit's side of one non-automatable value: a store change goes out as a
    raw code with the next report and is re-sent every second until the unit
    reports it back; a code the unit reports on its own is written to the store
    (no gesture: nothing here is automated).

    Registers itself with the store and queues the current value when made.
    setFromHardware and sendIfNeeded run on the I/O thread, the rest on the
    message thread. CodeType is the raw code's width.
*/
template <typename CodeType>
class HidNonAutomatableParameterOf : public VtParamsManager::NonAutomatableParamListener,
                                     private AsyncUpdater,
                                     public Timer
{
public:
    using RawToValue = std::function<var (CodeType)>;
    using ValueToRaw = std::function<std::optional<CodeType> (const var&)>;   // empty: nothing to send
    using Writer = std::function<void (uint8*, CodeType)>;

    HidNonAutomatableParameterOf (VtParamsManager& s, int i, RawToValue r2v, ValueToRaw v2r, Writer w)
        : store (s), index (i), rawToValue (std::move (r2v)), valueToRaw (std::move (v2r)), writer (std::move (w))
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
            codes.queue ((HidCodeExchange::Code) *code);
    }

    bool isPending() const noexcept          { return codes.isPending(); }

    bool sendIfNeeded (uint8* report)
    {
        HidCodeExchange::Code code;

        if (! codes.take (code, UnitClock::now()))
            return false;

        if (code >= 0)
            writer (report, (CodeType) code);

        if (! isTimerRunning())
            startTimer (HidCodeExchange::resendIntervalMs);
        return true;
    }

    void setFromHardware (CodeType raw)
    {
        switch (codes.arrive ((HidCodeExchange::Code) raw))
        {
            case HidCodeExchange::Arrival::received:  triggerAsyncUpdate(); break;
            case HidCodeExchange::Arrival::confirmed: // the running echo check settles and stops
            case HidCodeExchange::Arrival::unchanged:
            case HidCodeExchange::Arrival::ignored:
            default: break;
        }
    }

    void nonAutomatableParamChanged (int, const var& value) override
    {
        if (value.hasSameTypeAs (lastValue) && value == lastValue)
            return;

        lastValue = value;
        queueValue (value);
    }

    void timerCallback() override
    {
        int remaining = 0;

        if (codes.checkEcho (UnitClock::now(), remaining) == HidCodeExchange::Echo::settled)
            stopTimer();
        else
            startTimer (remaining);
    }

    /** Applies a received code now instead of waiting for the message loop. */
    void deliverPendingChange()              { handleUpdateNowIfNeeded(); }

    const HidCodeExchange& getCodes() const noexcept { return codes; }
    int getIndex() const noexcept            { return index; }

private:
    void handleAsyncUpdate() override
    {
        lastValue = rawToValue ((CodeType) codes.getReceived());
        store.setNonAutomatableValue (this, index, lastValue);
    }

    VtParamsManager& store;
    const int index;
    HidCodeExchange codes;
    var lastValue { -1.0 };
    RawToValue rawToValue;
    ValueToRaw valueToRaw;
    Writer writer;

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

} // namespace juce
