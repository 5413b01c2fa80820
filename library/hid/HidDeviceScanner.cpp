/*
 * Compares the attached paths with those known from the last scan and reports the differences to
 * the manager. The first scan runs in the constructor, later ones on each device change the window
 * reports.
 */
#include "library/hid/HidDeviceScanner.h"
#include "library/hid/HidManager.h"

namespace juce
{

HidDeviceScanner::HidDeviceScanner (HidManager& m, HidPlatform& p, uint16 vendor, uint16 product)
    : manager (m), vendorId (vendor), productId (product), platform (p), window (p)
{
    window.onDeviceChange = [this] { rescan (false); };
    rescan (true);
}

HidDeviceScanner::~HidDeviceScanner()
{
    window.onDeviceChange = nullptr;

    // The I/O thread has ended, so every write has completed.
    for (auto* slot : writeSlots)
        jassertquiet (slot->inUse.load() == 0);
}

StringArray HidDeviceScanner::enumerateDevices (uint16 vendor, uint16 product)
{
    return platform.enumerate (vendor, product);
}

void HidDeviceScanner::rescan (bool clearKnown)
{
    // Forgetting the paths makes every attached unit count as added and none as removed; the
    // manager ignores a path it already has.
    if (clearKnown)
        knownPaths.clear();

    const auto attached = enumerateDevices (vendorId, productId);

    // Both lists are complete before knownPaths changes: known A, B and attached B, C give removed
    // A, added C.
    StringArray removed, added;

    for (auto& path : knownPaths)
        if (! attached.contains (path))
            removed.add (path);

    for (auto& path : attached)
        if (! knownPaths.contains (path))
            added.add (path);

    for (auto& path : removed)
    {
        for (int i = knownPaths.size(); --i >= 0;)
            if (knownPaths[i] == path)
                knownPaths.remove (i);

        manager.deviceRemoved (path);
    }

    for (auto& path : added)
    {
        knownPaths.add (path);
        manager.deviceAdded (std::make_unique<HidDeviceIo> (path));
    }
}

} // namespace juce
