#pragma once

#include <JuceHeader.h>
#include <atomic>

namespace juce
{

/** A timer that any thread may start, for settings that are requested from the
    host's thread as well as the message thread.

    Timer::startTimer and stopTimer take the timer lock, but isTimerRunning reads
    the period without it, so "start unless running" from two threads is a data
    race. This keeps its own atomic flag: arm() starts the timer once until the
    callback calls disarm(). A request made while the callback runs either sees
    the flag cleared and starts the timer again, or was made before disarm()
    cleared it, so the callback, which reads the requested settings after
    disarm(), takes it.
*/
class VtArmedTimer : public Timer
{
public:
    /** Any thread. */
    void arm (int intervalMs)
    {
        if (! armed.exchange (true))
            startTimer (intervalMs);
    }

    /** From the timer callback, before it reads what was requested. */
    void disarm()
    {
        stopTimer();
        armed.store (false);
    }

    bool isArmed() const noexcept { return armed.load(); }

private:
    std::atomic<bool> armed { false };
};

} // namespace juce
