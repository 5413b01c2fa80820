#include "library/widgets/VtMouseWheelWaitableEvent.h"

namespace juce
{

VtMouseWheelWaitableEvent::~VtMouseWheelWaitableEvent()
{
    stopTimer();
}

void VtMouseWheelWaitableEvent::arm (int ticks, int tickMs)
{
    const bool starting = ! isWaiting();
    pendingTicks = jmax (1, ticks);
    startTimer (jmax (1, tickMs));

    if (starting && onBurstStart)
        onBurstStart();
}

void VtMouseWheelWaitableEvent::timerCallback()
{
    if (pendingTicks.load() <= 0 || --pendingTicks > 0)
        return;

    stopTimer();
    pendingTicks = -1; // idle before the callback, which may arm a new burst

    if (onBurstEnd)
        onBurstEnd();
}

} // namespace juce
