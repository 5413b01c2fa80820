/*
 * Debounces device-change notices with a timer that each new notice restarts.
 */
#include "library/hid/HiddenMessageWindow.h"

namespace juce
{

HiddenMessageWindow::HiddenMessageWindow (HidPlatform& p) : platform (p)
{
    platform.setDeviceChangeCallback ([this] { deviceChangeBroadcast(); });
}

HiddenMessageWindow::~HiddenMessageWindow()
{
    // Notices stop first: one arriving after stopTimer() could start the timer again.
    platform.setDeviceChangeCallback (nullptr);
    stopTimer();
    onDeviceChange = nullptr;
}

void HiddenMessageWindow::deviceChangeBroadcast()
{
    startTimer (100);
}

void HiddenMessageWindow::timerCallback()
{
    // A JUCE timer repeats until it is stopped.
    stopTimer();

    if (onDeviceChange)
        onDeviceChange();
}

} // namespace juce
