#pragma once

#include "library/hid/HidDeviceIo.h"
#include "library/hid/HiddenMessageWindow.h"

namespace juce
{

class HidManager;

/** Finds the attached units and reports arrivals and removals to the manager.
    Runs on the message thread; also owns the write slots the I/O thread uses. */
class HidDeviceScanner
{
public:
    /** Runs the first full scan, which reports every attached unit as added. */
    HidDeviceScanner (HidManager&, HidPlatform&, uint16 vendorId, uint16 productId);
    ~HidDeviceScanner();

    void rescan (bool clearKnown);
    StringArray enumerateDevices (uint16 vendorId, uint16 productId);

    const StringArray& getKnownPaths() const noexcept { return knownPaths; }
    OwnedArray<HidWriteSlot>& getWriteSlots() noexcept { return writeSlots; }
    HiddenMessageWindow& getWindow() noexcept { return window; }

private:
    HidManager& manager;
    const uint16 vendorId, productId;
    HidPlatform& platform;
    HiddenMessageWindow window;
    OwnedArray<HidWriteSlot> writeSlots;
    StringArray knownPaths;

    JUCE_DECLARE_NON_COPYABLE (HidDeviceScanner)
};

} // namespace juce
