#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <functional>
#include "library/params/HwParameter.h"
#include "library/params/VtParamsManager.h"
#include "plugin/hardware/HidCodeExchange.h"

namespace juce
{

/** The unit's side of one automatable value.

    A store change becomes a raw code that goes out with the next report; a
    value with no control on the unit asks for no reply at all. The echo check
    runs until the unit shows the code and no older code of ours can still
    reach it: a code the unit does not show a second after the last reply that
    carried it goes again, for as long as it takes, whichever reply was lost,
    the last one too; a failed write goes again with the next report. A code
    the unit reports
    on its own (HidCodeExchange tells it from one of ours shown late and states
    the model) becomes a store change, even while a write awaits its echo,
    unless the store changed after it was heard, wrapped in a gesture that
    closes when the control has been still for three times its last step
    interval (100 to 1000 ms; 300 ms after a single step), so a host records a
    turn on the unit like a knob move.

    The I/O thread calls setFromHardware and the send operations; everything
    the handle does to the store happens on the message thread. Times come from
    UnitClock.
*/
class HidAutomatableParameter : public HwParameter,
                                public VtParamsManager::AutomatableParamListener,
                                private AsyncUpdater,
                                public MultiTimer
{
public:
    using RawToValue = std::function<float (int)>;
    using ValueToRaw = std::function<int (float)>; // UnitReport::noCode: nothing to send
    using Writer = std::function<void (uint8*, int)>;

    enum TimerId
    {
        gestureCloseTimer = 0,
        echoTimer = 1
    };

    static constexpr int singleStepCloseMs = 300;
    static constexpr int minCloseMs = 100, maxCloseMs = 1000;

    /** Does not register itself: its owner registers it and then calls setFromValue. */
    HidAutomatableParameter (VtParamsManager& store, int index, RawToValue, ValueToRaw, Writer);

    /** Ends a gesture it still holds open. */
    ~HidAutomatableParameter() override;

    /** A code from the unit (I/O thread). */
    virtual void setFromHardware (int raw);
    /** A code from the unit the store takes whatever was sent (I/O thread). */
    void adoptFromHardware (int raw);

    /** When a reply is wanted for this value, writes its code into the report
        (see forceSend); true when it did. */
    virtual bool sendIfNeeded (uint8* report);

    /** Writes the code the unit should show into a reply, wanted or not: every
        reply carries every control's, so none puts back an older code. */
    virtual void forceSend (uint8* report);

    /** Makes a value pending without remembering it as seen. */
    virtual void setFromValue (float value);

    /** The last value seen from the store or handed to it. */
    virtual float getValue() const { return lastValue; }

    void automatableParamChanged (int index, float value) override;
    void timerCallback (int timerID) override;

    int getIndex() const noexcept { return index; }
    bool isGestureOpen() const noexcept { return gestureOpen; }
    /** When the open gesture closes, on UnitClock. */
    int64 getGestureDeadline() const noexcept { return gestureDeadline; }
    /** When a timer last started is due to fire, on UnitClock. */
    int64 getTimerDue (int timerID) const noexcept { return timerDue[(size_t) timerID].load(); }
    const HidCodeExchange& getCodes() const noexcept { return codes; }

    /** Applies a received code now instead of waiting for the message loop. */
    void deliverPendingChange() { handleUpdateNowIfNeeded(); }

    /** A bulk change begins (message thread): a turn not yet in the store
        yields to it, and the unit is sent the store's value instead. */
    void yieldWaitingTurn();
    /** The unit is gone: what it showed is unknown until it reports again. */
    void forgetUnit() { codes.forgetUnit(); }
    /** A reply may not have reached the unit (I/O thread): the target goes again. */
    void resendTarget() { codes.resend(); }
    /** Numbers replies with the other controls of the unit (see HidReplyLedger). */
    void shareLedger (std::shared_ptr<HidReplyLedger> ledger) { codes.setLedger (std::move (ledger)); }

private:
    void handleAsyncUpdate() override;
    void startTimerOnClock (int timerID, int64 now, int intervalMs);
    void queueValue (float value);
    /** What a report holds for this handle's control. */
    HidCodeExchange::Code shownIn (const uint8* report) const;

    VtParamsManager& store;
    const int index;
    HidCodeExchange codes;
    float lastValue = -1.0f;
    bool gestureOpen = false;
    int64 lastEventTime = 0;
    int64 gestureDeadline = 0;
    // When each timer wakes next: the echo check's is started on the I/O thread too.
    std::array<std::atomic<int64>, 2> timerDue {};
    RawToValue rawToValue;
    ValueToRaw valueToRaw;
    Writer writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HidAutomatableParameter)
};

} // namespace juce
