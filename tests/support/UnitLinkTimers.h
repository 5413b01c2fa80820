#pragma once

#include "plugin/hardware/KVQqHidBridge.h"
#include "plugin/hardware/UnitClock.h"

#include <map>
#include <utility>

// The unit link's timers fired as JUCE fires them, on the link's clock: only
// while the product has one running, once its interval has passed since the
// product started it, or since it last fired when its callback left it as it
// was. A fixture that called the checks whenever it liked would run a check
// the product had stopped, and hide a link that stops looking too soon.
class UnitLinkTimers
{
public:
    enum Which
    {
        everyTimer,
        echoChecksOnly
    };

    void runDue (KVQqHidBridge& bridge, Which which = everyTimer)
    {
        using Handle = juce::HidAutomatableParameter;
        const auto now = UnitClock::now();

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            auto* h = bridge.getHandle (i);

            for (int id : { (int) Handle::echoTimer, (int) Handle::gestureCloseTimer })
                if (which == everyTimer || id == Handle::echoTimer)
                    fireIfDue ({ h, id }, h->isTimerRunning (id), h->getTimerDue (id), h->getTimerInterval (id), now,
                               [h, id] { h->timerCallback (id); });
        }

        auto& q = bridge.getQuantizeHandle();
        fireIfDue ({ &q, 0 }, q.isTimerRunning(), q.getTimerDue(), q.getTimerInterval(), now, [&q] { q.timerCallback(); });
    }

private:
    struct Fired
    {
        juce::int64 startedDue, at;
    };

    template <typename Fire>
    void fireIfDue (std::pair<const void*, int> key, bool running, juce::int64 startedDue, int intervalMs, juce::int64 now, Fire fire)
    {
        if (! running)
            return;

        auto due = startedDue;

        // Not started again since it last fired: JUCE fires it an interval later.
        if (auto it = fired.find (key); it != fired.end() && it->second.startedDue == startedDue)
            due = it->second.at + intervalMs;

        if (now < due)
            return;

        fired[key] = { startedDue, now };
        fire();
    }

    std::map<std::pair<const void*, int>, Fired> fired;
};
