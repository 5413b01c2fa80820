#pragma once

#include "library/hid/HidDevice.h"
#include "library/hid/HidDeviceScanner.h"

namespace juce
{

/** Owns the device records of one family of HID devices and the one I/O thread
    that opens, reads, answers and closes them.

    Other threads act on a device only by writing a request into its state and by
    adding or removing listeners. The I/O thread serves requests in a pass every
    10 to 30 ms and keeps one read pending on every open device; a listener's reply
    is written from the read's completion. A device that fails (gone, a read error,
    a read that cannot be queued, a reply the unit has not taken within the write
    time limit) is told false, closed and set to closed, unless a request was
    written meanwhile: that request stands. A reply that fails while the device
    stays open is told to the device's listeners (writeFailed), so they can
    send it again.

    Nothing that can wait on a unit runs under the device lock: reads and writes
    are only started there and complete inside the platform's wait.
*/
class HidManager : public Thread,
                   public Timer
{
public:
    /** Uses the process's default backend (HidPlatform::createDefault) at start(). */
    explicit HidManager (const String& threadName);
    HidManager (const String& threadName, std::unique_ptr<HidPlatform>);

    /** Subclasses whose listeners live in their own members call stop() first. */
    ~HidManager() override;

    /** Called on the message thread 100 ms after the last arrival or removal. */
    std::function<void()> onDeviceListChanged;

    /** Runs the first full scan and starts the I/O thread; false if already started. */
    bool start (uint16 vendorId, uint16 productId);

    /** Signals the I/O thread and waits for it; it closes every open device on its way out. */
    void stop();

    bool isStarted() const noexcept { return scanner != nullptr; }

    /** A reply the unit has not taken after this long fails the device as gone
        (a unit that stops taking reports would otherwise hold its writes for the
        kernel's USB timeout, and take a new write slot for every report). */
    void setWriteTimeoutMs (int milliseconds) noexcept { writeTimeoutMs = jmax (1, milliseconds); }
    int getWriteTimeoutMs() const noexcept { return writeTimeoutMs; }

    /** The recursive lock guarding the device array and the listener arrays. */
    const CriticalSection& getDeviceLock() const noexcept { return deviceLock; }

    /** The live devices, in order of arrival. Hold the device lock while using it. */
    const ReferenceCountedArray<HidDevice>& getDevices() const noexcept { return devices; }

    int getNumDevices() const;
    HidDevice::Ptr getDevice (int index) const;
    HidDevice::Ptr findDevice (const String& path) const;

    /** Discovery hooks, message thread. */
    void deviceAdded (std::unique_ptr<HidDeviceIo>);
    void deviceRemoved (const String& path);

    HidDeviceScanner* getScanner() const noexcept { return scanner.get(); }
    HidPlatform* getPlatform() const noexcept { return platform.get(); }

protected:
    void run() override;
    void timerCallback() override;

    /** I/O thread only, device lock held. */
    void openDevice (HidDevice&);
    void closeDevice (HidDevice&);

private:
    void servicePass();
    void exitPass();
    void failDevice (HidDevice&);
    void failStalledWriters();
    void closeHandle (HidDevice&);
    bool hasOperationsInFlight() const;
    HidWriteSlot* takeWriteSlot (HidDeviceIo&);
    void handleReadCompletion (HidDevice&, HidIoStatus, int bytes);
    void handleWriteFailure (const HidDevice*);

    static void readCompleted (HidIoRequest&, HidIoStatus, int bytes);
    static void writeCompleted (HidIoRequest&, HidIoStatus, int bytes);

    std::unique_ptr<HidPlatform> platform;
    std::unique_ptr<HidDeviceScanner> scanner;
    uint16 vendorId = 0, productId = 0;
    std::atomic<int> writeTimeoutMs { 1000 };
    ReferenceCountedArray<HidDevice> devices;
    ReferenceCountedArray<HidDevice> retired; // removed, not yet closed by the I/O thread
    CriticalSection deviceLock;

    JUCE_DECLARE_NON_COPYABLE (HidManager)
};

} // namespace juce
