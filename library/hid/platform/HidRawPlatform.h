#pragma once

#include "library/hid/platform/HidPlatform.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace juce
{

/** Linux backend: sysfs enumeration, /dev/hidrawN I/O driven by poll() on the
    I/O thread, and kernel uevents (or a slow rescan) for arrivals and removals.

    Reports of devices without numbered reports get a leading 0 on reading, so
    byte offsets are the same for every device; writes pass through unchanged
    (hidraw itself expects the leading report id byte).

    The kernel's hidraw write waits for the unit whatever O_NONBLOCK says (up to
    its USB timeout of seconds), so writes never run on the caller's thread: each
    open device has a writer thread of its own that takes one queued write at a
    time, and the write's completion runs in the next wait() like any other.
    A unit that stops taking reports therefore holds up only its own writes.
*/
class HidRawPlatform final : public HidPlatform,
                             private Timer
{
public:
    struct Options
    {
        /** Root of the sysfs tree (tests point it at a fake one). */
        File sysfsRoot { "/sys" };

        /** Where the device nodes are; enumeration yields <deviceDirectory>/hidrawN. */
        String deviceDirectory { "/dev" };

        /** Opens a device node; returns a descriptor (owned by the platform
            from then on) or -1. Empty: open(2) with O_RDWR | O_NONBLOCK. */
        std::function<int (const String& path)> openFile;

        /** The USB ids of an opened node; false if they cannot be read.
            Empty: the HIDIOCGRAWINFO ioctl. */
        std::function<bool (int fd, uint16& vendorId, uint16& productId)> readNodeIds;

        /** Writes one report to a node, on the device's writer thread; returns
            what write(2) returns. Empty: write(2) (send() for a socket). */
        std::function<ssize_t (int fd, const uint8* data, size_t length)> writeFile;

        /** A descriptor delivering uevent messages in place of the kernel's
            netlink socket (not owned); -1 opens netlink unless useNetlink is off. */
        int ueventFd = -1;
        bool useNetlink = true;

        int ueventPollMs = 100;

        /** Without any uevent source, devices are rescanned this often. */
        int rescanIntervalMs = 2000;
    };

    HidRawPlatform();
    explicit HidRawPlatform (Options);
    ~HidRawPlatform() override;

    StringArray enumerate (uint16 vendorId, uint16 productId) override;
    void setDeviceChangeCallback (std::function<void()>) override;

    Handle open (const String& path, ReportLengths&) override;
    bool startRead (Handle, uint8* buffer, int length, HidIoRequest&) override;
    bool startWrite (Handle, const uint8* data, int length, HidIoRequest&) override;
    void cancel (Handle) override;
    void close (Handle) override;
    int wait (int timeoutMs) override;
    void wake() override;

    /** True while change notices come from uevents rather than the slow rescan. */
    bool hasUeventSource() const noexcept { return ueventFd >= 0; }

    /** Reads a file to its end, at most maxBytes, whatever size it states (sysfs
        states 4096 for every attribute and returns only the real bytes). */
    static bool readWholeFile (const File&, MemoryBlock&, size_t maxBytes);

private:
    struct Writer;

    struct Operation
    {
        uint8* readBuffer = nullptr;
        const uint8* writeData = nullptr;
        int length = 0;
        HidIoRequest* request = nullptr;
    };

    struct Device
    {
        int fd = -1;
        bool numbered = false;
        bool socket = false;
        bool gone = false;
        bool readPending = false;
        Operation read;
        std::deque<Operation> writes; // the front one is with the writer while writeBusy
        bool writeBusy = false;
        std::shared_ptr<Writer> writer; // made on the first write
        HeapBlock<uint8> scratch;
        int scratchSize = 0;
    };

    struct Completion
    {
        HidIoRequest* request;
        HidIoStatus status;
        int bytes;
    };

    void timerCallback() override;
    void installChangeCallback (std::function<void()>);
    bool drainUevents();
    void abortAll (Device&, HidIoStatus);
    void serviceRead (Device&);
    void startNextWrite (Device&);
    void collectWrite (Device&);
    void retireWriter (Device&);
    void reapWriters (bool all);
    int runCompletions();
    static HidIoStatus statusForErrno (int error) noexcept;

    Options options;
    int wakeFd = -1;
    int ueventFd = -1;
    bool ownsUeventFd = false;
    std::mutex callbackMutex;
    std::function<void()> changeCallback;
    std::atomic<uint32> callbackGeneration { 0 };
    uint32 lastRescan = 0;

    // Lets an install posted to the message thread find the platform, if it still exists.
    struct InstallGuard
    {
        std::mutex mutex;
        HidRawPlatform* owner;
    };
    std::shared_ptr<InstallGuard> installGuard;

    // The ids each path was enumerated with, checked against the node at opening.
    std::mutex enumeratedMutex;
    std::map<String, std::pair<uint16, uint16>> enumeratedIds;

    std::map<Handle, Device> devices;                    // I/O thread only
    std::vector<std::shared_ptr<Writer>> retiredWriters; // still inside a write
    std::vector<Completion> completions;
    Handle nextHandle = 1;

    JUCE_DECLARE_NON_COPYABLE (HidRawPlatform)
};

} // namespace juce
