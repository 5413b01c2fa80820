#include "plugin/hardware/HidAutomatableParameter.h"
#include "plugin/hardware/UnitClock.h"
#include "plugin/hardware/UnitReport.h"

namespace juce
{

HidAutomatableParameter::HidAutomatableParameter (VtParamsManager& s, int i, RawToValue r2v, ValueToRaw v2r, Writer w)
    : store (s), index (i), rawToValue (std::move (r2v)), valueToRaw (std::move (v2r)), writer (std::move (w))
{
}

HidAutomatableParameter::~HidAutomatableParameter()
{
    cancelPendingUpdate();
    stopTimer (gestureCloseTimer);
    stopTimer (echoTimer);

    // A host left with an open gesture would hold the parameter's automation.
    if (gestureOpen)
    {
        gestureOpen = false;
        store.endGesture (this, index);
    }
}

//==============================================================================
void HidAutomatableParameter::setFromValue (float value)
{
    queueValue (value);
}

void HidAutomatableParameter::queueValue (float value)
{
    const int code = valueToRaw (value);

    if (code != UnitReport::noCode)
        codes.queue (code);
}

void HidAutomatableParameter::automatableParamChanged (int, float value)
{
    // A turn not yet in the store yields to any store change told after it,
    // even one back to the value last seen.
    if (value == lastValue && ! codes.isTurnWaiting())
        return;

    lastValue = value;
    queueValue (value);
}

void HidAutomatableParameter::yieldWaitingTurn()
{
    if (codes.isTurnWaiting())
    {
        lastValue = store.getAutomatableValue (index);
        queueValue (lastValue);
    }
}

//==============================================================================
HidCodeExchange::Code HidAutomatableParameter::shownIn (const uint8* report) const
{
    const auto* control = UnitReport::findControl (index);
    return control != nullptr ? UnitReport::readCode (*control, report) : HidCodeExchange::none;
}

bool HidAutomatableParameter::sendIfNeeded (uint8* report)
{
    if (! codes.isPending())
        return false;

    forceSend (report);
    return true;
}

void HidAutomatableParameter::forceSend (uint8* report)
{
    const auto code = codes.carry (shownIn (report), UnitClock::now());

    // "none" (a control with no unit byte) never reaches the unit as 0xFF.
    if (code >= 0)
        writer (report, (int) code);

    // The check reads the send time from the clock and re-arms itself, so a
    // running timer needs no restart: the I/O thread stays off the timer lock
    // unless the unit has something left to show.
    if (codes.getAwaited() != HidCodeExchange::none && ! isTimerRunning (echoTimer))
        startTimerOnClock (echoTimer, UnitClock::now(), HidCodeExchange::resendIntervalMs);
}

void HidAutomatableParameter::setFromHardware (int raw)
{
    if (codes.arrive (raw, UnitClock::now()) == HidCodeExchange::Arrival::received)
        triggerAsyncUpdate();
}

void HidAutomatableParameter::adoptFromHardware (int raw)
{
    codes.adopt (raw);
    triggerAsyncUpdate();
}

//==============================================================================
void HidAutomatableParameter::handleAsyncUpdate()
{
    HidCodeExchange::Code code;

    if (! codes.takeReceived (code))
        return;

    const auto now = UnitClock::now();
    int delay = singleStepCloseMs;

    if (gestureOpen)
    {
        delay = (int) jlimit<int64> (minCloseMs, maxCloseMs, 3 * (now - lastEventTime));
    }
    else
    {
        gestureOpen = true;
        store.beginGesture (this, index);
    }

    gestureDeadline = now + delay;
    lastEventTime = now;

    // The close check re-arms itself for a later deadline, so the timer is only
    // restarted when the gesture must close sooner than it would wake.
    if (! isTimerRunning (gestureCloseTimer) || gestureDeadline < timerDue[gestureCloseTimer].load())
        startTimerOnClock (gestureCloseTimer, now, delay);

    const float value = rawToValue ((int) code);
    lastValue = value;
    store.setAutomatableValue (this, index, value);
}

void HidAutomatableParameter::timerCallback (int timerID)
{
    const auto now = UnitClock::now();

    if (timerID == gestureCloseTimer)
    {
        // The timer only wakes us; the clock decides.
        if (now < gestureDeadline)
        {
            startTimerOnClock (gestureCloseTimer, now, (int) std::min<int64> (maxCloseMs, gestureDeadline - now));
            return;
        }

        stopTimer (gestureCloseTimer);

        if (gestureOpen)
        {
            gestureOpen = false;
            store.endGesture (this, index);
        }
    }
    else if (timerID == echoTimer)
    {
        codes.fireEchoTimer (
            now, [this] { stopTimer (echoTimer); }, [this, now] (int ms) { startTimerOnClock (echoTimer, now, ms); });
    }
}

void HidAutomatableParameter::startTimerOnClock (int timerID, int64 now, int intervalMs)
{
    timerDue[(size_t) timerID] = now + intervalMs;
    startTimer (timerID, intervalMs);
}

} // namespace juce
