#pragma once

#include "library/hid/HidDevice.h"

namespace juce
{

/** Visits queued devices one at a time: opens the first, waits for a report whose
    byte 0 has its low four bits clear, closes the device and moves on. Fill the
    queue and call startNext() while holding the devices' lock.

    The queue holds references, so a queued device unplugged meanwhile stays a
    valid record; it is skipped, since it can no longer be opened. */
class HidSerialNoChecker : public HidDevice::Listener
{
public:
    HidSerialNoChecker() = default;
    ~HidSerialNoChecker() override;

    ReferenceCountedArray<HidDevice>& getQueue() noexcept { return queue; }

    void startNext();

    void reportReceived (const uint8* payload, int length, uint8** reply, int* replySize) override;
    void connectionStateChanged (bool connected) override;

private:
    ReferenceCountedArray<HidDevice> queue;

    JUCE_DECLARE_NON_COPYABLE (HidSerialNoChecker)
};

} // namespace juce
