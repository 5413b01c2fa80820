#include "library/hid/HidManager.h"

namespace juce
{

namespace
{
constexpr int passIntervalMs = 10;
constexpr int waitMs = 10;
constexpr int debounceMs = 100;
}

HidManager::HidManager (const String& name) : Thread (name) {}

HidManager::HidManager (const String& name, std::unique_ptr<HidPlatform> p)
    : Thread (name), platform (std::move (p))
{
}

HidManager::~HidManager()
{
    stop();
    stopTimer();

    {
        const ScopedLock sl (deviceLock);
        devices.clear();
        retired.clear();
    }

    scanner.reset();
    platform.reset();
    onDeviceListChanged = nullptr;
}

bool HidManager::start (uint16 vendor, uint16 product)
{
    if (scanner != nullptr)
        return false;

    if (platform == nullptr)
        platform = HidPlatform::createDefault();

    vendorId = vendor;
    productId = product;
    scanner = std::make_unique<HidDeviceScanner> (*this, *platform, vendor, product);
    startThread();
    return true;
}

void HidManager::stop()
{
    if (! isThreadRunning())
        return;

    // A forced kill could leave the device lock held; the loop wakes and exits in time.
    signalThreadShouldExit();

    if (platform != nullptr)
        platform->wake();

    stopThread (-1);
}

int HidManager::getNumDevices() const
{
    const ScopedLock sl (deviceLock);
    return devices.size();
}

HidDevice::Ptr HidManager::getDevice (int index) const
{
    const ScopedLock sl (deviceLock);
    return devices[index];
}

HidDevice::Ptr HidManager::findDevice (const String& path) const
{
    const ScopedLock sl (deviceLock);

    for (auto* device : devices)
        if (device->getPath() == path)
            return device;

    return nullptr;
}

//==============================================================================
void HidManager::deviceAdded (std::unique_ptr<HidDeviceIo> io)
{
    const ScopedLock sl (deviceLock);

    for (auto* device : devices)
        if (device->getPath() == io->path)
            return;

    devices.add (new HidDevice (std::move (io), *this));
    startTimer (debounceMs);
}

void HidManager::deviceRemoved (const String& path)
{
    const ScopedLock sl (deviceLock);

    for (int i = devices.size(); --i >= 0;)
    {
        HidDevice::Ptr device (devices.getObjectPointerUnchecked (i));

        if (device->getPath() != path)
            continue;

        devices.remove (i);
        device->removed = true;
        device->callListeners ([] (HidDevice::Listener& l) { l.connectionStateChanged (false); });

        // Only the I/O thread may close it; it lets go once the last read has completed.
        retired.add (device);
        startTimer (debounceMs);
    }
}

void HidManager::timerCallback()
{
    stopTimer();

    if (onDeviceListChanged)
        onDeviceListChanged();
}

//==============================================================================
void HidManager::run()
{
    if (scanner == nullptr)
        return;

    auto lastPass = Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        if (Time::getMillisecondCounter() - lastPass > (uint32) passIntervalMs)
        {
            servicePass();
            lastPass = Time::getMillisecondCounter();
        }

        platform->wait (waitMs);
    }

    exitPass();
}

void HidManager::servicePass()
{
    const ScopedLock sl (deviceLock);
    failStalledWriters();

    for (int i = devices.size(); --i >= 0;)
    {
        auto& device = *devices.getObjectPointerUnchecked (i);

        switch (device.getState())
        {
            case HidDeviceState::openRequested: openDevice (device); break;
            case HidDeviceState::closeRequested: closeDevice (device); break;
            case HidDeviceState::closed:
            case HidDeviceState::open:
            default: break;
        }
    }

    for (int i = retired.size(); --i >= 0;)
    {
        auto& device = *retired.getObjectPointerUnchecked (i);
        closeHandle (device);
        device.exchangeState (HidDeviceState::closed);

        if (! device.io->readPending)
            retired.remove (i);
    }
}

void HidManager::exitPass()
{
    {
        const ScopedLock sl (deviceLock);

        for (int i = devices.size(); --i >= 0;)
        {
            auto& device = *devices.getObjectPointerUnchecked (i);
            device.callListeners ([] (HidDevice::Listener& l) { l.connectionStateChanged (false); });
            closeHandle (device);
            device.exchangeState (HidDeviceState::closed);
        }

        for (auto* device : retired)
        {
            closeHandle (*device);
            device->exchangeState (HidDeviceState::closed);
        }
    }

    // Cancelled operations complete at the next wait; run them so that no completion
    // can outlive the records and slots it points to.
    for (int i = 0; i < 100 && hasOperationsInFlight(); ++i)
        platform->wait (0);

    const ScopedLock sl (deviceLock);

    for (int i = retired.size(); --i >= 0;)
        if (! retired.getObjectPointerUnchecked (i)->io->readPending)
            retired.remove (i);
}

bool HidManager::hasOperationsInFlight() const
{
    const ScopedLock sl (deviceLock);

    for (auto* device : devices)
        if (device->io->readPending)
            return true;

    for (auto* device : retired)
        if (device->io->readPending)
            return true;

    for (auto* slot : scanner->getWriteSlots())
        if (slot->inUse.load() != 0)
            return true;

    return false;
}

//==============================================================================
void HidManager::closeHandle (HidDevice& device)
{
    auto& io = *device.io;

    if (io.handle == HidPlatform::invalidHandle)
        return;

    platform->cancel (io.handle);
    platform->close (io.handle);
    io.handle = HidPlatform::invalidHandle;
}

void HidManager::openDevice (HidDevice& device)
{
    auto& io = *device.io;

    // An open request that overtook a close: drop the old handle first, and wait for
    // its cancelled read, so that no device ever has two handles or two reads.
    if (io.handle != HidPlatform::invalidHandle)
    {
        closeHandle (device);
        return;
    }

    if (io.readPending)
        return;

    HidPlatform::ReportLengths lengths;
    const auto handle = platform->open (io.path, lengths);

    if (handle == HidPlatform::invalidHandle)
        return; // stays requested; the next pass tries again

    if (lengths.input < 1)
    {
        platform->close (handle);
        return;
    }

    io.handle = handle;
    io.inputReportLength = lengths.input;
    io.outputReportLength = lengths.output;
    io.writeSlots = &scanner->getWriteSlots();
    io.inputBuffer.calloc ((size_t) lengths.input);
    io.readRequest.completion = readCompleted;
    io.readRequest.context = &device;

    // The read is queued before anyone hears true, so an open device is always reading.
    if (! platform->startRead (io.handle, io.inputBuffer.get(), io.inputReportLength, io.readRequest))
    {
        closeHandle (device);
        return;
    }

    io.readPending = true;

    // A request written meanwhile (only a listener could) stands for the next pass.
    device.compareExchangeState (HidDeviceState::openRequested, HidDeviceState::open);
    device.callListeners ([] (HidDevice::Listener& l) { l.connectionStateChanged (true); });
}

void HidManager::closeDevice (HidDevice& device)
{
    device.callListeners ([] (HidDevice::Listener& l) { l.connectionStateChanged (false); });
    closeHandle (device);
    device.compareExchangeState (HidDeviceState::closeRequested, HidDeviceState::closed);
}

void HidManager::failDevice (HidDevice& device)
{
    // A request that stood before the failure, or that a listener writes on hearing
    // false (a claim again), must survive it: only the state seen here is replaced.
    const auto seen = device.getState();
    device.callListeners ([] (HidDevice::Listener& l) { l.connectionStateChanged (false); });
    closeHandle (device);

    if (seen != HidDeviceState::openRequested)
        device.compareExchangeState (seen, HidDeviceState::closed);
}

void HidManager::failStalledWriters()
{
    const auto now = Time::getMillisecondCounter();
    const auto limit = (uint32) writeTimeoutMs.load();

    for (auto* slot : scanner->getWriteSlots())
    {
        if (slot->inUse.load() == 0 || slot->device == nullptr || now - slot->startedMs <= limit)
            continue;

        for (auto* device : devices)
            if (device == slot->device && device->io->handle != HidPlatform::invalidHandle)
                failDevice (*device);
    }
}

//==============================================================================
HidWriteSlot* HidManager::takeWriteSlot (HidDeviceIo& io)
{
    // Never smaller than a report's payload either, so a listener that echoes the
    // report it got stays inside the buffer even on an odd device.
    auto& slots = *io.writeSlots;
    const int needed = jmax (io.outputReportLength, io.inputReportLength) + 1;

    for (auto* slot : slots)
    {
        if (slot->capacity < needed)
            continue;

        int expected = 0;

        if (slot->inUse.compare_exchange_strong (expected, 1))
            return slot;
    }

    auto* slot = slots.add (new HidWriteSlot());
    slot->inUse.store (1);
    slot->manager = this;
    slot->buffer.calloc ((size_t) needed);
    slot->capacity = needed;
    slot->request.completion = writeCompleted;
    slot->request.context = slot;
    return slot;
}

void HidManager::readCompleted (HidIoRequest& request, HidIoStatus status, int bytes)
{
    auto& device = *static_cast<HidDevice*> (request.context);
    device.manager.handleReadCompletion (device, status, bytes);
}

void HidManager::writeCompleted (HidIoRequest& request, HidIoStatus status, int)
{
    auto* slot = static_cast<HidWriteSlot*> (request.context);
    const auto* device = slot->device;
    slot->device = nullptr;
    slot->inUse.exchange (0);

    // A cancelled write belongs to a device being closed; a gone one fails
    // with its read.
    if (status == HidIoStatus::error && device != nullptr && slot->manager != nullptr)
        slot->manager->handleWriteFailure (device);
}

void HidManager::handleWriteFailure (const HidDevice* failed)
{
    const ScopedLock sl (deviceLock);

    // The slot only names the device: it is told only while it is still open.
    for (auto* device : devices)
        if (device == failed && device->io->handle != HidPlatform::invalidHandle)
            device->callListeners ([] (HidDevice::Listener& l) { l.writeFailed(); });
}

void HidManager::handleReadCompletion (HidDevice& device, HidIoStatus status, int bytes)
{
    const ScopedLock sl (deviceLock);
    auto& io = *device.io;
    io.readPending = false;

    // The read a close cancelled: the handle is gone already.
    if (io.handle == HidPlatform::invalidHandle)
        return;

    // Dropped by a rescan, whose listeners have heard false: no more reports.
    if (device.isRemoved())
    {
        closeHandle (device);
        return;
    }

    if (status != HidIoStatus::ok)
    {
        failDevice (device);
        return;
    }

    auto* slot = takeWriteSlot (io);
    uint8* reply = slot->buffer.get();
    int replySize = -1;

    if (bytes == io.inputReportLength)
        device.callListeners ([&] (HidDevice::Listener& l) {
            l.reportReceived (io.inputBuffer.get() + 1, bytes - 1, &reply, &replySize);
        });

    if (! platform->startRead (io.handle, io.inputBuffer.get(), io.inputReportLength, io.readRequest))
    {
        slot->inUse.exchange (0);
        failDevice (device);
        return;
    }

    io.readPending = true;

    // A reply longer than the device's output report would not fit it (nor the slot).
    if (replySize < 1 || replySize > io.outputReportLength - 1 || reply == nullptr)
    {
        slot->inUse.exchange (0);
        return;
    }

    std::memmove (slot->buffer.get() + 1, reply, (size_t) replySize);
    slot->buffer[0] = 0;

    // Only queued here: the platform writes outside this lock, in its wait.
    if (! platform->startWrite (io.handle, slot->buffer.get(), replySize + 1, slot->request))
    {
        slot->inUse.exchange (0);
        return;
    }

    slot->device = &device;
    slot->startedMs = Time::getMillisecondCounter();
}

} // namespace juce
