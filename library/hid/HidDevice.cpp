/*
 * Ties a device record to its I/O side and keeps its listeners. List access takes the manager's
 * one device lock, which the I/O thread holds while calling listeners, so a removal from another
 * thread waits for running callbacks.
 */
#include "library/hid/HidDevice.h"
#include "library/hid/HidManager.h"

namespace juce
{

HidDevice::HidDevice (std::unique_ptr<HidDeviceIo> deviceIo, HidManager& owner)
    : io (std::move (deviceIo)), manager (owner)
{
    // The read completion finds the record through this raw pointer, so the record must outlive a
    // pending read.
    io->readRequest.context = this;
}

HidDevice::~HidDevice()
{
    // The I/O thread closes a device before it lets go of it.
    jassert (io->handle == HidPlatform::invalidHandle && ! io->readPending);
}

const CriticalSection& HidDevice::getLock() const noexcept
{
    return manager.getDeviceLock();
}

void HidDevice::addListener (Listener* listener)
{
    const ScopedLock sl (getLock());
    listeners.addIfNotAlreadyThere (listener);
}

void HidDevice::removeListener (Listener* listener)
{
    const ScopedLock sl (getLock());
    listeners.removeAllInstancesOf (listener);
}

bool HidDevice::hasListener (Listener* listener) const
{
    const ScopedLock sl (getLock());
    return listeners.contains (listener);
}

int HidDevice::getNumListeners() const
{
    const ScopedLock sl (getLock());
    return listeners.size();
}

} // namespace juce
