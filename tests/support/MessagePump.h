#pragma once

#include <JuceHeader.h>
#include <functional>

namespace kvqtest
{
/** Runs the message loop until condition holds or timeoutMs passed; returns
    whether it held. For waiting on events, never for durations. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}
}
