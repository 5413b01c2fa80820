#pragma once

#include "support/StoreFixture.h"
#include "support/TestPrinters.h"
#include "library/widgets/VtFrameTicks.h"

#include <thread>

// A product store with frames and time moved by hand, for the chart's views.
struct ChartFixture : StoreFixture
{
    juce::VtManualFrameTicks ticks;

    // Runs the message loop until the condition holds; bounded, so a condition
    // that never comes true fails the test instead of hanging it.
    template <typename Condition>
    static bool runMessagesUntil (Condition done)
    {
        for (int i = 0; i < 400 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    }

    // Does what a host restoring state does: writes from a thread of its own.
    template <typename Write>
    static void fromAnotherThread (Write write)
    {
        std::thread host (write);
        host.join();
    }

    void frames (int count, double msEach)
    {
        for (int i = 0; i < count; ++i)
            ticks.advanceAndFrame (msEach);
    }

    static int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }
};
