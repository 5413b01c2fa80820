#pragma once

#include "library/hid/platform/HidPlatform.h"

#include <atomic>

namespace juce
{

class HidDevice;
class HidManager;

/** One outgoing report in flight. The buffer stays put until the write's
    completion has run, even when the device was closed meanwhile. */
struct HidWriteSlot
{
    HidIoRequest request;
    std::atomic<int> inUse { 0 }; // 0 free, 1 taken
    HeapBlock<uint8> buffer;
    int capacity = 0; // bytes in buffer

    // While in flight: the device written to (compared, never followed) and when.
    const HidDevice* device = nullptr;
    HidManager* manager = nullptr; // whose I/O thread wrote it
    uint32 startedMs = 0;
};

} // namespace juce
