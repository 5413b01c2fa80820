#pragma once

#include "library/hid/HidWriteSlot.h"

namespace juce
{

/** The I/O side of one device. Everything but the path belongs to the I/O thread. */
struct HidDeviceIo
{
    explicit HidDeviceIo (const String& devicePath) : path (devicePath) {}

    String path;
    HidPlatform::Handle handle = HidPlatform::invalidHandle;
    int inputReportLength = 0;  // bytes, report id included
    int outputReportLength = 0; // bytes, report id included
    HidIoRequest readRequest;   // context: the owning HidDevice
    bool readPending = false;   // set when a read is queued, cleared by its completion
    OwnedArray<HidWriteSlot>* writeSlots = nullptr;
    HeapBlock<uint8> inputBuffer;

    JUCE_DECLARE_NON_COPYABLE (HidDeviceIo)
};

} // namespace juce
