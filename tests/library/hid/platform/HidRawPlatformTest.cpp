#include "library/hid/platform/HidRawPlatform.h"
#include "library/hid/platform/HidReportDescriptor.h"
#include "support/HidTestListener.h"
#include "support/HidIoRecorder.h"

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace juce;
using Recorder = HidIoRecorder;

namespace
{
// Vendor collection, 64-byte input and output reports, no report ids.
const std::vector<uint8> unitDescriptor {
    0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01, 0x15, 0x00, 0x26, 0xff, 0x00,
    0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xc0
};

// Input reports 1 (8 bytes) and 2 (16 bytes), output report 3 (4 bytes).
const std::vector<uint8> numberedDescriptor {
    0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01,
    0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x09, 0x01, 0x81, 0x02,
    0x85, 0x02, 0x75, 0x08, 0x95, 0x10, 0x09, 0x01, 0x81, 0x02,
    0x85, 0x03, 0x75, 0x08, 0x95, 0x04, 0x09, 0x01, 0x91, 0x02, 0xc0
};

struct SocketPair
{
    int device = -1, peer = -1;

    explicit SocketPair (int type = SOCK_SEQPACKET)
    {
        int fds[2];
        if (::socketpair (AF_UNIX, type | SOCK_CLOEXEC, 0, fds) == 0)
        {
            device = fds[0];
            peer = fds[1];
        }
    }

    ~SocketPair() { closePeer(); }
    void closePeer()
    {
        if (peer >= 0) ::close (peer);
        peer = -1;
    }
};

/** Node writes the unit does not take, as the kernel holds them: each blocks
    until released (bounded, so that a fault cannot hang the suite). Release
    before the platform goes, whose destructor waits for its writers. */
struct HeldWrites
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
    std::function<void()> onEnter; // called with the mutex held

    std::function<ssize_t (int, const uint8*, size_t)> writer()
    {
        return [this] (int, const uint8*, size_t length) -> ssize_t {
            std::unique_lock<std::mutex> lock (mutex);
            if (onEnter)
                onEnter();
            entered = true;
            changed.notify_all();
            changed.wait_for (lock, std::chrono::seconds (5), [this] { return released; });
            return (ssize_t) length;
        };
    }

    bool waitUntilEntered()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (5), [this] { return entered; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }
};
}

struct HidRawPlatformFixture : ::testing::Test
{
    File root;

    void SetUp() override
    {
        root = File::createTempFile ("_kvq_sysfs"); // a random name: test processes run side by side
        ASSERT_TRUE (root.getChildFile ("class/hidraw").createDirectory());
    }

    void TearDown() override { root.deleteRecursively(); }

    /** hidId: the uevent's HID_ID value; empty writes a uevent without one; nullptr writes none. */
    void addNode (const String& name, const char* hidId, const std::vector<uint8>& descriptor = unitDescriptor)
    {
        auto device = root.getChildFile ("class/hidraw").getChildFile (name).getChildFile ("device");
        ASSERT_TRUE (device.createDirectory());

        if (hidId != nullptr)
        {
            String uevent ("DRIVER=hid-generic\n");
            if (*hidId != 0)
                uevent << "HID_ID=" << hidId << "\n";
            uevent << "HID_NAME=Test\n";
            device.getChildFile ("uevent").replaceWithText (uevent);
        }

        device.getChildFile ("report_descriptor").replaceWithData (descriptor.data(), descriptor.size());
    }

    /** What the fake nodes answer when asked for their USB ids. */
    std::atomic<uint32> nodeIds { 0x12094b51 };

    HidRawPlatform::Options options (std::function<int (const String&)> openFile = nullptr)
    {
        HidRawPlatform::Options o;
        o.sysfsRoot = root;
        o.useNetlink = false;
        o.openFile = std::move (openFile);
        o.readNodeIds = [this] (int, uint16& vendor, uint16& product) {
            const auto ids = nodeIds.load();
            vendor = (uint16) (ids >> 16);
            product = (uint16) (ids & 0xffff);
            return ids != 0;
        };
        return o;
    }

    /** Opens a node as the manager does: after an enumeration that listed it. */
    static HidPlatform::Handle enumerateAndOpen (HidRawPlatform& platform, const String& path,
                                                 HidPlatform::ReportLengths& lengths)
    {
        EXPECT_TRUE (platform.enumerate (0x1209, 0x4b51).contains (path)) << path;
        return platform.open (path, lengths);
    }

    /** Runs waits until the recorder has seen a completion; false if none came. */
    static bool waitFor (HidRawPlatform& platform, const HidIoRecorder& recorder, int maxWaits = 50)
    {
        for (int i = 0; i < maxWaits && recorder.count == 0; ++i)
            platform.wait (100);

        return recorder.count > 0;
    }
};

TEST (HidReportDescriptor, LengthsIncludeTheReportIdByte)
{
    struct Case
    {
        const char* name;
        std::vector<uint8> bytes;
        bool found;
        int input, output;
        bool numbered;
    };

    const Case cases[] {
        { "unit", unitDescriptor, true, 65, 65, false },
        { "numbered, longest report counts", numberedDescriptor, true, 17, 5, true },
        { "push and pop", { 0x75, 0x08, 0x95, 0x04, 0xa4, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xb4, 0x81, 0x02 }, true, 9, 0, false },
        { "bits round up", { 0x75, 0x01, 0x95, 0x03, 0x81, 0x02 }, true, 2, 0, false },
        { "long item skipped", { 0xfe, 0x02, 0x10, 0xaa, 0xbb, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02 }, true, 3, 0, false },
        { "truncated item ends the walk", { 0x75, 0x08, 0x95, 0x40, 0x81 }, false, 0, 0, false },
        { "truncated long item", { 0xfe }, false, 0, 0, false },
        { "empty", {}, false, 0, 0, false },
        { "absurd counts are bounded", { 0x77, 0xff, 0xff, 0xff, 0xff, 0x97, 0xff, 0xff, 0xff, 0xff, 0x81, 0x02 }, true, 65537, 0, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HidReportDescriptor d;
        EXPECT_EQ (d.parse (c.bytes.data(), c.bytes.size()), c.found);
        EXPECT_EQ (d.inputReportLength, c.input);
        EXPECT_EQ (d.outputReportLength, c.output);
        EXPECT_EQ (d.numberedReports, c.numbered);
    }
}

using HidRawPlatformTest = HidRawPlatformFixture;

TEST_F (HidRawPlatformTest, EnumeratesMatchingNodesInNumericOrder)
{
    addNode ("hidraw10", "0003:00001209:00004B51");
    addNode ("hidraw2", "0003:00001209:00004b51");
    addNode ("hidraw3", "0003:00001234:00004B51"); // another vendor
    addNode ("hidraw4", "");                       // no HID_ID
    addNode ("hidraw5", "0003:0000zz09:00004B51"); // not hex
    addNode ("hidraw6", nullptr);                  // no uevent at all
    addNode ("hidraw7", "0005:00001209:00004B51"); // same ids over another bus
    addNode ("hidrawx", "0003:00001209:00004B51"); // not a node name

    HidRawPlatform platform (options());
    EXPECT_EQ (platform.enumerate (0x1209, 0x4b51), StringArray ({ "/dev/hidraw2", "/dev/hidraw7", "/dev/hidraw10" }));
    EXPECT_EQ (platform.enumerate (0x1234, 0x4b51), StringArray ("/dev/hidraw3"));

    root.getChildFile ("class").deleteRecursively();
    EXPECT_TRUE (platform.enumerate (0x1209, 0x4b51).isEmpty());
}

TEST_F (HidRawPlatformTest, UnnumberedReportsGetALeadingZeroAndCompleteOnlyInsideTheWait)
{
    addNode ("hidraw2", "0003:00001209:00004B51");
    SocketPair pair;
    String openedPath;
    HidRawPlatform platform (options ([&] (const String& path) { openedPath = path; return pair.device; }));

    HidPlatform::ReportLengths lengths;
    const auto handle = enumerateAndOpen (platform, "/dev/hidraw2", lengths);
    ASSERT_NE (handle, HidPlatform::invalidHandle);
    EXPECT_EQ (openedPath, "/dev/hidraw2");
    EXPECT_EQ (lengths.input, 65);
    EXPECT_EQ (lengths.output, 65);

    uint8 buffer[65] {};
    Recorder read;
    HidIoRequest readRequest { Recorder::complete, &read };

    // A report of the right length, then one a byte too long.
    for (int size : { 64, 65 })
    {
        SCOPED_TRACE (size);
        read = {};
        std::vector<uint8> report ((size_t) size);
        for (int i = 0; i < size; ++i)
            report[(size_t) i] = (uint8) (i + 1);

        ASSERT_TRUE (platform.startRead (handle, buffer, 65, readRequest));
        ASSERT_EQ (::send (pair.peer, report.data(), report.size(), 0), (ssize_t) size);
        Thread::sleep (5);
        EXPECT_EQ (read.count, 0) << "completions run only inside wait()";

        while (read.count == 0)
            platform.wait (100);

        EXPECT_EQ (read.status, HidIoStatus::ok);
        EXPECT_EQ (read.bytes, size + 1);
        EXPECT_EQ (buffer[0], 0);
        EXPECT_EQ (buffer[1], 1);
        EXPECT_EQ (buffer[64], 64);
    }

    // Writes pass through with their report id byte.
    uint8 reply[65] {};
    reply[1] = 6;
    reply[64] = 0xee;
    Recorder write;
    HidIoRequest writeRequest { Recorder::complete, &write };
    ASSERT_TRUE (platform.startWrite (handle, reply, 65, writeRequest));
    ASSERT_TRUE (waitFor (platform, write));
    EXPECT_EQ (write.status, HidIoStatus::ok);
    EXPECT_EQ (write.bytes, 65);

    uint8 received[128] {};
    ASSERT_EQ (::recv (pair.peer, received, sizeof (received), 0), 65);
    EXPECT_EQ (std::vector<uint8> (received, received + 65), std::vector<uint8> (reply, reply + 65));

    // Cancelling completes the pending read as aborted; a hang-up means gone.
    read = {};
    ASSERT_TRUE (platform.startRead (handle, buffer, 65, readRequest));
    platform.cancel (handle);
    platform.wait (0);
    EXPECT_EQ (read.status, HidIoStatus::aborted);

    read = {};
    ASSERT_TRUE (platform.startRead (handle, buffer, 65, readRequest));
    pair.closePeer();

    while (read.count == 0)
        platform.wait (100);

    EXPECT_EQ (read.status, HidIoStatus::gone);
    EXPECT_FALSE (platform.startRead (handle, buffer, 65, readRequest));
    EXPECT_FALSE (platform.startWrite (handle, reply, 65, writeRequest));
    platform.close (handle);
}

TEST_F (HidRawPlatformTest, NumberedReportsArriveAsTheyAre)
{
    addNode ("hidraw3", "0003:00001209:00004B51", numberedDescriptor);
    SocketPair pair;
    HidRawPlatform platform (options ([&] (const String&) { return pair.device; }));

    HidPlatform::ReportLengths lengths;
    const auto handle = enumerateAndOpen (platform, "/dev/hidraw3", lengths);
    ASSERT_NE (handle, HidPlatform::invalidHandle);
    EXPECT_EQ (lengths.input, 17);
    EXPECT_EQ (lengths.output, 5);

    uint8 buffer[17] {};
    Recorder read;
    HidIoRequest readRequest { Recorder::complete, &read };
    ASSERT_TRUE (platform.startRead (handle, buffer, 17, readRequest));

    const uint8 report[9] { 1, 10, 11, 12, 13, 14, 15, 16, 17 };
    ::send (pair.peer, report, sizeof (report), 0);

    while (read.count == 0)
        platform.wait (100);

    EXPECT_EQ (read.bytes, 9);
    EXPECT_EQ (buffer[0], 1);
    EXPECT_EQ (buffer[8], 17);
    platform.close (handle);
}

TEST_F (HidRawPlatformTest, OpenFailsWithoutADescriptorOrANode)
{
    addNode ("hidraw2", "0003:00001209:00004B51");
    HidRawPlatform platform (options ([] (const String&) { return -1; }));
    HidPlatform::ReportLengths lengths;

    EXPECT_EQ (enumerateAndOpen (platform, "/dev/hidraw2", lengths), HidPlatform::invalidHandle) << "node cannot be opened";
    EXPECT_EQ (platform.open ("/dev/hidraw9", lengths), HidPlatform::invalidHandle) << "no descriptor";
    EXPECT_EQ (platform.open ("/etc/passwd", lengths), HidPlatform::invalidHandle) << "not a hidraw node";
}

// sysfs states 4096 bytes for every report descriptor and delivers only the real
// ones; a FIFO reproduces that (it states 0), and /proc files do too.
TEST_F (HidRawPlatformTest, TheDescriptorIsReadWhateverSizeTheFileStates)
{
    MemoryBlock procData;
    ASSERT_EQ (File ("/proc/self/status").getSize(), 0);
    ASSERT_TRUE (HidRawPlatform::readWholeFile (File ("/proc/self/status"), procData, 4096));
    EXPECT_TRUE (procData.toString().startsWith ("Name:")) << procData.toString();

    addNode ("hidraw2", "0003:00001209:00004B51");
    auto descriptorFile = root.getChildFile ("class/hidraw/hidraw2/device/report_descriptor");
    ASSERT_TRUE (descriptorFile.deleteFile());
    ASSERT_EQ (::mkfifo (descriptorFile.getFullPathName().toRawUTF8(), 0600), 0);

    // The writer meets whichever reader opens the FIFO, delivers the bytes and hangs up.
    std::atomic<bool> delivered { false };
    std::thread writer ([&] {
        const int fd = ::open (descriptorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        delivered = ::write (fd, unitDescriptor.data(), unitDescriptor.size()) == (ssize_t) unitDescriptor.size();
        ::close (fd);
    });

    SocketPair pair;
    HidRawPlatform platform (options ([&] (const String&) { return pair.device; }));
    HidPlatform::ReportLengths lengths;
    const auto handle = enumerateAndOpen (platform, "/dev/hidraw2", lengths);

    // Release the writer if the platform never opened the FIFO.
    if (! delivered)
        ::close (::open (descriptorFile.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));

    writer.join();
    EXPECT_TRUE (delivered.load());
    ASSERT_NE (handle, HidPlatform::invalidHandle) << "a descriptor whose file states another size must still open";
    EXPECT_EQ (lengths.input, 65);
    EXPECT_EQ (lengths.output, 65);
    platform.close (handle);
}

// A node number can be given to another device between the enumeration and the
// opening: the opened node must still be the vendor and product enumerated.
TEST_F (HidRawPlatformTest, OpenChecksTheNodesIdsAgainstTheEnumeration)
{
    addNode ("hidraw2", "0003:00001209:00004B51");

    struct Case
    {
        const char* name;
        bool enumerateFirst;
        uint32 ids;
        bool opens;
    };
    const Case cases[] {
        { "the enumerated unit", true, 0x12094b51, true },
        { "another product took the node", true, 0x12094b52, false },
        { "another vendor took the node", true, 0x46d4b51, false },
        { "ids cannot be read", true, 0, false },
        { "never enumerated", false, 0x12094b51, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SocketPair pair;
        bool nodeOpened = false;
        HidRawPlatform platform (options ([&] (const String&) { nodeOpened = true; return pair.device; }));
        nodeIds = c.ids;

        if (c.enumerateFirst)
        {
            ASSERT_EQ (platform.enumerate (0x1209, 0x4b51), StringArray ("/dev/hidraw2"));
        }

        HidPlatform::ReportLengths lengths;
        const auto handle = platform.open ("/dev/hidraw2", lengths);
        EXPECT_EQ (handle != HidPlatform::invalidHandle, c.opens);

        if (handle != HidPlatform::invalidHandle)
            platform.close (handle);
        else if (nodeOpened)
            EXPECT_EQ (::fcntl (pair.device, F_GETFD), -1) << "the refused node's descriptor was leaked";
        else
            ::close (pair.device);

        pair.device = -1;
    }

    nodeIds = 0x12094b51;
}

// The kernel's hidraw write waits for the unit whatever O_NONBLOCK says. Such a
// write must not run inside startWrite (which the manager calls under its lock),
// nor hold up the wait in which other devices' reports complete.
TEST_F (HidRawPlatformTest, AWriteTheUnitDoesNotTakeHoldsUpNothingElse)
{
    addNode ("hidraw2", "0003:00001209:00004B51");
    addNode ("hidraw3", "0003:00001209:00004B51");
    SocketPair stalled, healthy;
    HeldWrites held;
    bool insideStartWrite = false, calledInsideStartWrite = false;
    held.onEnter = [&] { calledInsideStartWrite = calledInsideStartWrite || insideStartWrite; };

    auto o = options ([&] (const String& path) { return path.endsWith ("2") ? stalled.device : healthy.device; });
    o.writeFile = held.writer();
    HidRawPlatform platform (o);
    HidPlatform::ReportLengths lengths;
    const auto stalledHandle = enumerateAndOpen (platform, "/dev/hidraw2", lengths);
    const auto healthyHandle = platform.open ("/dev/hidraw3", lengths);
    ASSERT_NE (stalledHandle, HidPlatform::invalidHandle);
    ASSERT_NE (healthyHandle, HidPlatform::invalidHandle);

    uint8 reply[65] { 0, 6 };
    Recorder write;
    HidIoRequest writeRequest { Recorder::complete, &write };
    {
        const std::lock_guard<std::mutex> lock (held.mutex);
        insideStartWrite = true;
    }
    std::thread writerCaller ([&] {
        platform.startWrite (stalledHandle, reply, 65, writeRequest);
        const std::lock_guard<std::mutex> lock (held.mutex);
        insideStartWrite = false;
        held.changed.notify_all();
    });

    {
        std::unique_lock<std::mutex> lock (held.mutex);
        const bool returned = held.changed.wait_for (lock, std::chrono::seconds (5), [&] { return ! insideStartWrite; });
        lock.unlock();
        held.release();
        writerCaller.join();
        ASSERT_TRUE (returned) << "startWrite did not return while the unit held the write";
    }
    EXPECT_FALSE (calledInsideStartWrite) << "the write ran inside startWrite";

    // The write starts in a wait and is then held; the other device's report still arrives.
    {
        const std::lock_guard<std::mutex> lock (held.mutex);
        held.released = false;
    }
    uint8 buffer[65] {};
    Recorder read;
    HidIoRequest readRequest { Recorder::complete, &read };
    ASSERT_TRUE (platform.startRead (healthyHandle, buffer, 65, readRequest));
    platform.wait (0);
    ASSERT_TRUE (held.waitUntilEntered());

    const uint8 report[64] { 0x42 };
    ASSERT_EQ (::send (healthy.peer, report, sizeof (report), 0), 64);
    EXPECT_TRUE (waitFor (platform, read)) << "a held write stopped another device's read";
    EXPECT_EQ (write.count, 0) << "the held write completed early";

    held.release();
    ASSERT_TRUE (waitFor (platform, write));
    EXPECT_EQ (write.status, HidIoStatus::ok);
    EXPECT_EQ (write.bytes, 65);
    platform.close (stalledHandle);
    platform.close (healthyHandle);
}

// Closing a device whose write is held completes that write as aborted at once;
// the held write finishes on its own later without touching the caller's buffer.
TEST_F (HidRawPlatformTest, ClosingDuringAHeldWriteAbortsIt)
{
    addNode ("hidraw2", "0003:00001209:00004B51");
    SocketPair pair;
    HeldWrites held;
    auto o = options ([&] (const String&) { return pair.device; });
    o.writeFile = held.writer();

    HidRawPlatform platform (o);
    HidPlatform::ReportLengths lengths;
    const auto handle = enumerateAndOpen (platform, "/dev/hidraw2", lengths);
    ASSERT_NE (handle, HidPlatform::invalidHandle);

    auto data = std::make_unique<uint8[]> (65);
    Recorder write;
    HidIoRequest writeRequest { Recorder::complete, &write };
    ASSERT_TRUE (platform.startWrite (handle, data.get(), 65, writeRequest));
    platform.wait (0);
    ASSERT_TRUE (held.waitUntilEntered());

    platform.close (handle);
    platform.wait (0);
    EXPECT_EQ (write.count, 1);
    EXPECT_EQ (write.status, HidIoStatus::aborted);
    data.reset(); // the caller may free its buffer once the completion has run
    held.release();
}

TEST_F (HidRawPlatformTest, WakeEndsAWaitEarly)
{
    HidRawPlatform platform (options());
    std::thread waker ([&] { Thread::sleep (20); platform.wake(); });

    const auto t0 = Time::getMillisecondCounterHiRes();
    platform.wait (2000);
    EXPECT_LT (Time::getMillisecondCounterHiRes() - t0, 1000.0);
    waker.join();
}

TEST_F (HidRawPlatformTest, HidrawUeventsTriggerTheChangeCallback)
{
    SocketPair uevents (SOCK_DGRAM);
    auto o = options();
    o.ueventFd = uevents.device;
    o.ueventPollMs = 10;

    {
        HidRawPlatform platform (o);
        int changes = 0;
        platform.setDeviceChangeCallback ([&] { ++changes; });
        EXPECT_TRUE (platform.hasUeventSource());

        auto sendEvent = [&] (const char* subsystem) {
            String text ("add@/devices/pci0000:00/usb1/1-1/1-1:1.0/0003:1209:4B51.0001/hidraw/hidraw2");
            MemoryOutputStream message;
            message << text;
            message.writeByte (0);
            message << "ACTION=add";
            message.writeByte (0);
            message << "SUBSYSTEM=" << subsystem;
            message.writeByte (0);
            ::send (uevents.peer, message.getData(), message.getDataSize(), 0);
        };

        sendEvent ("usb");
        HidManagerFixture::pumpFor (60);
        EXPECT_EQ (changes, 0);

        sendEvent ("hidraw");
        // The bound only ends a failing wait: a loaded machine may run the poll late.
        EXPECT_TRUE (HidManagerFixture::pumpUntil ([&] { return changes == 1; }, 20000));
        platform.setDeviceChangeCallback (nullptr);
    }

    ::close (uevents.device);
}

// When uevents cannot be read (the receive buffer overflowed and events were
// lost), any of them may have been a unit's: that counts as a change.
TEST_F (HidRawPlatformTest, AUeventReadErrorCountsAsAChange)
{
    // A directory is always readable to poll() and fails every read().
    const int failing = ::open (root.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (failing, 0);
    auto o = options();
    o.ueventFd = failing;
    o.ueventPollMs = 10;

    {
        HidRawPlatform platform (o);
        int changes = 0;
        platform.setDeviceChangeCallback ([&] { ++changes; });
        EXPECT_TRUE (HidManagerFixture::pumpUntil ([&] { return changes > 0; }, 20000)) << "read error dropped the change";
        platform.setDeviceChangeCallback (nullptr);
    }

    ::close (failing);
}

// The callback is read by the platform's timer on the message thread, so an
// install from another thread takes effect there; a later clear wins over it.
TEST_F (HidRawPlatformTest, ACallbackSetOffTheMessageThreadIsInstalledOnIt)
{
    auto o = options();
    o.ueventPollMs = 10;
    o.rescanIntervalMs = 10;
    HidRawPlatform platform (o);
    std::atomic<int> changes { 0 };
    juce::String callbackThread;

    std::thread ([&] { platform.setDeviceChangeCallback ([&] { ++changes; callbackThread = HidTestListener::threadName(); }); }).join();
    EXPECT_TRUE (HidManagerFixture::pumpUntil ([&] { return changes > 0; }, 20000));
    EXPECT_EQ (callbackThread, "message");

    // Install from elsewhere, cleared before the install arrives: nothing fires.
    platform.setDeviceChangeCallback (nullptr);
    changes = 0;
    std::thread ([&] { platform.setDeviceChangeCallback ([&] { ++changes; }); }).join();
    platform.setDeviceChangeCallback (nullptr);
    HidManagerFixture::pumpFor (60);
    EXPECT_EQ (changes.load(), 0);
}

// The whole layer over the hidraw backend: a socket stands in for each opened node.
TEST_F (HidRawPlatformTest, ManagerEndToEnd)
{
    addNode ("hidraw2", "0003:00001209:00004B51");
    std::vector<std::unique_ptr<SocketPair>> opened;
    std::mutex openedMutex;

    auto o = options ([&] (const String&) {
        const std::lock_guard<std::mutex> lock (openedMutex);
        opened.push_back (std::make_unique<SocketPair>());
        return opened.back()->device;
    });
    o.useNetlink = false;
    o.rescanIntervalMs = 60000;

    HidManager manager ("KVQHidThread", std::make_unique<HidRawPlatform> (o));
    ASSERT_TRUE (manager.start (0x1209, 0x4b51));
    auto device = manager.findDevice ("/dev/hidraw2");
    ASSERT_NE (device, nullptr);

    HidTestListener listener;
    listener.setReplier ([] (const uint8* payload, int length, uint8* reply) {
        std::memcpy (reply, payload, (size_t) length);
        reply[0] = 6;
        return length;
    });

    device->addListener (&listener);
    device->requestOpen();
    ASSERT_TRUE (HidManagerFixture::waitForState (*device, HidDeviceState::open));

    int peer;
    {
        const std::lock_guard<std::mutex> lock (openedMutex);
        ASSERT_EQ (opened.size(), 1u);
        peer = opened[0]->peer;
    }

    uint8 report[64] {};
    report[1] = 0xab;
    ASSERT_EQ (::send (peer, report, sizeof (report), 0), 64);
    ASSERT_TRUE (HidManagerFixture::pumpUntil ([&] { return listener.numReports() == 1; }));
    EXPECT_EQ (listener.getReports()[0].size(), 64u);
    EXPECT_EQ (listener.getReports()[0][1], 0xab);

    uint8 written[128] {};
    pollfd p { peer, POLLIN, 0 };
    ASSERT_EQ (::poll (&p, 1, 1000), 1);
    ASSERT_EQ (::recv (peer, written, sizeof (written), 0), 65);
    EXPECT_EQ (written[0], 0);
    EXPECT_EQ (written[1], 6);
    EXPECT_EQ (written[2], 0xab);

    // The node hangs up: the device is told false and closed, not left "open".
    {
        const std::lock_guard<std::mutex> lock (openedMutex);
        opened[0]->closePeer();
    }

    ASSERT_TRUE (HidManagerFixture::waitForState (*device, HidDeviceState::closed));
    EXPECT_EQ (listener.connections(), (std::vector<bool> { true, false }));
    device->removeListener (&listener);
    manager.stop();
}

// Over the hidraw backend, a reply the node holds (as the kernel does for a unit
// that stops taking reports) leaves the device lock free, and the device fails
// once the write is older than the time limit.
TEST_F (HidRawPlatformTest, ManagerFailsADeviceWhoseReplyIsHeldWithoutHoldingItsLock)
{
    addNode ("hidraw2", "0003:00001209:00004B51");
    SocketPair pair;
    HeldWrites held;
    auto o = options ([&] (const String&) { return pair.device; });
    o.rescanIntervalMs = 60000;
    o.writeFile = held.writer();

    HidManager manager ("KVQHidThread", std::make_unique<HidRawPlatform> (o));
    manager.setWriteTimeoutMs (300);
    ASSERT_TRUE (manager.start (0x1209, 0x4b51));
    auto device = manager.findDevice ("/dev/hidraw2");
    ASSERT_NE (device, nullptr);

    HidTestListener listener;
    listener.setReplier ([] (const uint8*, int, uint8* reply) { reply[0] = 6; return 64; });
    device->addListener (&listener);
    device->requestOpen();
    ASSERT_TRUE (HidManagerFixture::waitForState (*device, HidDeviceState::open));

    const uint8 report[64] {};
    ASSERT_EQ (::send (pair.peer, report, sizeof (report), 0), 64);
    ASSERT_TRUE (held.waitUntilEntered());

    EXPECT_TRUE (HidManagerFixture::lockIsFree (manager)) << "the device lock was held during the write";
    EXPECT_TRUE (HidManagerFixture::waitForState (*device, HidDeviceState::closed, 3000)) << "the held write never failed its device";
    EXPECT_EQ (listener.connections(), (std::vector<bool> { true, false }));

    held.release();
    device->removeListener (&listener);
    manager.stop();
}
