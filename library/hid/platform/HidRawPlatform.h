#pragma once

#include "library/hid/platform/HidPlatform.h"

#include <deque>
#include <map>
#include <vector>

namespace juce
{

/** Linux backend: sysfs enumeration, /dev/hidrawN I/O driven by poll() on the
    I/O thread, and kernel uevents (or a slow rescan) for arrivals and removals.

    Reports of devices without numbered reports get a leading 0 on reading, so
    byte offsets are the same for every device; writes pass through unchanged
    (hidraw itself expects the leading report id byte).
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

private:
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
        std::deque<Operation> writes;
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
    bool drainUevents();
    void abortAll (Device&, HidIoStatus);
    void serviceRead (Device&);
    bool tryWrite (Device&, const Operation&);
    int runCompletions();
    static HidIoStatus statusForErrno (int error) noexcept;

    Options options;
    int wakeFd = -1;
    int ueventFd = -1;
    bool ownsUeventFd = false;
    std::function<void()> changeCallback;
    uint32 lastRescan = 0;

    std::map<Handle, Device> devices;  // I/O thread only
    std::vector<Completion> completions;
    Handle nextHandle = 1;

    JUCE_DECLARE_NON_COPYABLE (HidRawPlatform)
};

} // namespace juce
