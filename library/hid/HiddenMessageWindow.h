#pragma once

#include "library/hid/platform/HidPlatform.h"

namespace juce
{

/** Turns the platform's device-change notices into one callback, 100 ms after
    the last notice of a burst, on the message thread. */
class HiddenMessageWindow : public Timer
{
public:
    explicit HiddenMessageWindow (HidPlatform&);
    ~HiddenMessageWindow() override;

    std::function<void()> onDeviceChange;

    /** A device came or went: (re)starts the 100 ms countdown. */
    void deviceChangeBroadcast();

    void timerCallback() override;

private:
    HidPlatform& platform;

    JUCE_DECLARE_NON_COPYABLE (HiddenMessageWindow)
};

} // namespace juce
