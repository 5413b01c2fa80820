#pragma once

#include <JuceHeader.h>
#include <atomic>

namespace juce
{

/** Tells when a burst of wheel events is over: each event re-arms it, and once
    it has gone a given number of timer ticks without one, onBurstEnd runs once.
    Message thread only. */
class VtMouseWheelWaitableEvent : public Timer
{
public:
    VtMouseWheelWaitableEvent() = default;
    ~VtMouseWheelWaitableEvent() override;

    /** Runs at the first event of a burst. */
    std::function<void()> onBurstStart;
    /** Runs when the burst is over. */
    std::function<void()> onBurstEnd;

    /** Notes a wheel event: the burst ends after ticks quiet ticks of tickMs each. */
    void arm (int ticks, int tickMs = 50);
    bool isWaiting() const noexcept { return pendingTicks.load() > 0; }

    void timerCallback() override;

private:
    std::atomic<int> pendingTicks { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtMouseWheelWaitableEvent)
};

} // namespace juce
