/*
 * Drives Linux hidraw nodes: lists them through sysfs, learns of changes from uevents or a timed
 * rescan, and transfers reports. startRead() and startWrite() only record a request; wait() polls
 * and performs the reads, hands writes to a Writer thread per device, and collects the results.
 * Completions are queued and run last in wait(), so a callback may close or cancel a device
 * without upsetting the loops over the device table. That table has no lock, which is why the I/O
 * calls belong to one thread. open() accepts only paths that enumerate() has recorded.
 */
#include "library/hid/platform/HidRawPlatform.h"
#include "library/processor/VtMessageThread.h"
#include "library/hid/platform/HidReportDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace juce
{

/** The thread that does one device's writes. It works on its own duplicate of
    the node's descriptor and its own copy of the report, so a write the kernel
    holds up outlives neither: close() and cancel() simply leave it behind, and
    it ends (closing its descriptor) once the kernel lets the write go. */
struct HidRawPlatform::Writer
{
    // Guards the job, the flags and the result, which the I/O thread and the writer thread share;
    // finished is atomic instead.
    std::mutex mutex;
    std::condition_variable jobArrived;
    std::vector<uint8> job;
    bool hasJob = false;
    bool quit = false;
    bool done = false; // a result is waiting for the I/O thread
    ssize_t result = 0;
    int error = 0;
    // Set as the last act of run(), so reapWriters() can join this thread without a noticeable
    // wait.
    std::atomic<bool> finished { false };
    std::thread thread;

    // Takes one job at a time, writes it with the mutex released, posts the result and signals
    // wakeUpFd so that wait() leaves poll() and collects it. Owns fd and closes it on the way out.
    // Once the writer is retired its result is still posted, but no device refers to it any more.
    void run (int fd, bool socket, std::function<ssize_t (int, const uint8*, size_t)> writeFile, int wakeUpFd)
    {
        for (;;)
        {
            std::vector<uint8> data;

            {
                std::unique_lock<std::mutex> lock (mutex);
                // The condition covers spurious wake-ups and a job posted before this thread first
                // got here.
                jobArrived.wait (lock, [this] { return hasJob || quit; });

                // quit wins over a waiting job: a report not yet picked up when its writer is
                // retired is not sent.
                if (quit)
                    break;

                // Copied so that the write runs without the lock; retireWriter() can then set quit
                // at once, even while the kernel holds the write up.
                data = job;
            }

            ssize_t n = -1;
            int e = 0;

            for (;;)
            {
                if (writeFile)
                    n = writeFile (fd, data.data(), data.size());
                else if (socket) // a socket standing in for the node must not raise SIGPIPE
                    n = ::send (fd, data.data(), data.size(), MSG_NOSIGNAL);
                else
                    n = ::write (fd, data.data(), data.size());

                // Saved at once, because the poll() and locking below may change errno. It has
                // meaning only when n is negative.
                e = errno;

                if (n >= 0 || (e != EAGAIN && e != EWOULDBLOCK && e != EINTR))
                    break;

                // Only a socket stand-in says "try again"; wait for room or for the end.
                pollfd p { fd, POLLOUT, 0 };
                ::poll (&p, 1, 20);

                const std::lock_guard<std::mutex> lock (mutex);

                // Checked after a wait of at most 20 ms, so a full socket cannot keep a retired
                // writer going.
                if (quit)
                    break;
            }

            {
                const std::lock_guard<std::mutex> lock (mutex);
                // Result and done change under one lock, so collectWrite() never sees done with an
                // older result.
                result = n;
                error = e;
                hasJob = false;
                done = true;
            }

            // An eventfd takes an eight-byte number and adds it to its counter, which makes it
            // readable for poll().
            const uint64 one = 1;
            [[maybe_unused]] auto w = ::write (wakeUpFd, &one, sizeof (one));
        }

        ::close (fd);
        finished = true;
    }
};

namespace
{
bool isHex (const String& s)
{
    return s.isNotEmpty() && s.containsOnly ("0123456789abcdefABCDEF");
}

/** Vendor and product from a HID uevent's "HID_ID=bus:vendor:product" line. */
bool readHidId (const File& ueventFile, uint32& vendor, uint32& product)
{
    if (! ueventFile.existsAsFile())
        return false;

    StringArray lines;
    lines.addLines (ueventFile.loadFileAsString());

    for (auto& line : lines)
    {
        if (! line.startsWith ("HID_ID="))
            continue;

        auto fields = StringArray::fromTokens (line.fromFirstOccurrenceOf ("=", false, false), ":", {});

        // HID_ID=0003:00001234:0000ABCD splits into three fields and yields 0x1234 and 0xabcd.
        // Eight hex digits are the most that fit in 32 bits; a longer field is refused rather than
        // cut by the casts below.
        if (fields.size() != 3 || ! isHex (fields[1]) || ! isHex (fields[2]) || fields[1].length() > 8 || fields[2].length() > 8)
            return false;

        vendor = (uint32) fields[1].getHexValue64();
        product = (uint32) fields[2].getHexValue64();
        return true;
    }

    return false;
}

// Returns the number after "hidraw", or -1 if digits are missing or something else follows:
// hidraw12 gives 12, while hidraw and hidraw1a give -1.
int nodeNumber (const String& name)
{
    auto digits = name.fromFirstOccurrenceOf ("hidraw", false, false);
    return digits.containsOnly ("0123456789") && digits.isNotEmpty() ? digits.getIntValue() : -1;
}

bool readNodeIdsByIoctl (int fd, uint16& vendor, uint16& product)
{
    hidraw_devinfo info {};

    if (::ioctl (fd, HIDIOCGRAWINFO, &info) != 0)
        return false;

    // The kernel's struct holds signed 16-bit ids, so 0x9000 arrives as -28672; the cast restores
    // it for the comparison in open().
    vendor = (uint16) info.vendor;
    product = (uint16) info.product;
    return true;
}

// The kernel's own limit for a report descriptor.
constexpr size_t maxDescriptorSize = 4096;

// Returns a non-blocking socket that receives the kernel's uevents, or -1, in which case
// installChangeCallback() settles for timed rescans.
int openNetlinkUevents()
{
    const int fd = ::socket (AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);

    if (fd < 0)
        return -1;

    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1; // kernel events

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}
}

HidRawPlatform::HidRawPlatform() : HidRawPlatform (Options {}) {}

HidRawPlatform::HidRawPlatform (Options o) : options (std::move (o))
{
    wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Shared with the installs that setDeviceChangeCallback() posts: they may run after this
    // object is gone, and then find owner null.
    installGuard = std::make_shared<InstallGuard>();
    installGuard->owner = this;
}

HidRawPlatform::~HidRawPlatform()
{
    {
        // Waits for an install that is running right now; one that runs later sees the null owner
        // and does nothing.
        const std::lock_guard<std::mutex> lock (installGuard->mutex);
        installGuard->owner = nullptr;
    }

    stopTimer();

    for (auto& entry : devices)
    {
        retireWriter (entry.second);
        ::close (entry.second.fd);
    }

    // A writer still inside a kernel write ends when the kernel gives up on it.
    reapWriters (true);

    if (ownsUeventFd && ueventFd >= 0)
        ::close (ueventFd);

    // Closed only after the writers were joined, since a writer signals this descriptor after its
    // last write.
    if (wakeFd >= 0)
        ::close (wakeFd);
}

//==============================================================================
StringArray HidRawPlatform::enumerate (uint16 vendorId, uint16 productId)
{
    // A missing or unreadable class directory gives an empty list, the same as no devices.
    const auto classDir = options.sysfsRoot.getChildFile ("class/hidraw");
    std::vector<String> names;

    if (auto* dir = ::opendir (classDir.getFullPathName().toRawUTF8()))
    {
        while (auto* entry = ::readdir (dir))
        {
            const String name (entry->d_name);

            if (nodeNumber (name) >= 0)
                names.push_back (name);
        }

        ::closedir (dir);
    }

    // Numeric order, so hidraw2 comes before hidraw10 whatever readdir says.
    std::sort (names.begin(), names.end(), [] (const String& a, const String& b) {
        return nodeNumber (a) < nodeNumber (b);
    });

    StringArray paths;

    for (auto& name : names)
    {
        uint32 vendor = 0, product = 0;

        // The ids are compared as 32-bit values, so 0x00011234 does not pass for 0x1234.
        if (readHidId (classDir.getChildFile (name).getChildFile ("device/uevent"), vendor, product) && vendor == vendorId && product == productId)
            paths.add (options.deviceDirectory + "/" + name);
    }

    // The message thread enumerates while the I/O thread looks up paths in open(), hence the lock.
    const std::lock_guard<std::mutex> lock (enumeratedMutex);
    const auto ids = std::make_pair (vendorId, productId);

    // Forgets paths recorded for these ids that are no longer attached, so open() refuses them.
    // Entries for other ids stay, as this call has not looked for those devices.
    for (auto it = enumeratedIds.begin(); it != enumeratedIds.end();)
        it = it->second == ids && ! paths.contains (it->first) ? enumeratedIds.erase (it) : std::next (it);

    // Also overwrites an entry whose node number has passed to a device with different ids.
    for (auto& path : paths)
        enumeratedIds[path] = ids;

    return paths;
}

void HidRawPlatform::setDeviceChangeCallback (std::function<void()> callback)
{
    // Each call takes a new number. If an install is posted with number 5 and a clear then takes
    // 6, the posted install finds 6 and drops out.
    const auto generation = ++callbackGeneration;

    // The timer reads the callback on the message thread, so it is installed there;
    // an install still on its way is dropped by any later call.
    if (callback != nullptr && ! VtMessageThread::isCurrent())
    {
        MessageManager::callAsync ([guard = installGuard, generation, callback = std::move (callback)] {
            // Held through the install, so the destructor cannot get past clearing owner while it
            // runs.
            const std::lock_guard<std::mutex> lock (guard->mutex);

            if (guard->owner != nullptr && guard->owner->callbackGeneration == generation)
                guard->owner->installChangeCallback (callback);
        });
        return;
    }

    installChangeCallback (std::move (callback));
}

void HidRawPlatform::installChangeCallback (std::function<void()> callback)
{
    const bool installing = callback != nullptr;

    {
        const std::lock_guard<std::mutex> lock (callbackMutex);
        changeCallback = std::move (callback);
    }

    // Clearing stops only the timer; ueventFd stays open for a later install.
    if (! installing)
    {
        stopTimer();
        return;
    }

    if (ueventFd < 0)
    {
        if (options.ueventFd >= 0)
        {
            // A descriptor from the options stays the caller's: ownsUeventFd is set only for the
            // socket opened below, and the destructor closes only an owned one.
            ueventFd = options.ueventFd;
        }
        else if (options.useNetlink)
        {
            ueventFd = openNetlinkUevents();
            ownsUeventFd = ueventFd >= 0;
        }
    }

    lastRescan = Time::getMillisecondCounter();
    // Without a uevent source the timer must tick at least as often as a rescan is due: with a
    // poll interval of 500 and a rescan interval of 200 it ticks every 200 ms.
    startTimer (ueventFd >= 0 ? options.ueventPollMs : jmin (options.ueventPollMs, options.rescanIntervalMs));
}

void HidRawPlatform::timerCallback()
{
    bool changed = false;

    if (ueventFd >= 0)
    {
        changed = drainUevents();
    }
    else if (Time::getMillisecondCounter() - lastRescan >= (uint32) options.rescanIntervalMs)
    {
        // With no uevents to go by, a change is assumed each time the interval has passed.
        lastRescan = Time::getMillisecondCounter();
        changed = true;
    }

    if (! changed)
        return;

    // Called from a copy with the lock released, so the callback may itself replace or clear the
    // installed one.
    std::function<void()> callback;

    {
        const std::lock_guard<std::mutex> lock (callbackMutex);
        callback = changeCallback;
    }

    if (callback)
        callback();
}

// Reads all waiting events and tells whether one concerned hidraw, so a burst leads to a single
// callback per timer tick.
bool HidRawPlatform::drainUevents()
{
    bool hidrawEvent = false;
    char buffer[8192];

    for (;;)
    {
        pollfd p { ueventFd, POLLIN, 0 };

        // Asking with a zero timeout first keeps the message thread from blocking in read(), even
        // if the descriptor from the options is a blocking one.
        if (::poll (&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0)
            break;

        const auto n = ::read (ueventFd, buffer, sizeof (buffer));

        if (n < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;

            if (errno == EINTR)
                continue;

            // Events were lost (ENOBUFS: the receive buffer overflowed) or cannot
            // be read: any of them may have been a unit's, so rescan.
            hidrawEvent = true;

            // The overflow is reported once and later events can still be read, so go on emptying
            // the queue.
            if (errno == ENOBUFS)
                continue;

            break;
        }

        if (n == 0)
            break;

        // A uevent is a header followed by NUL-separated KEY=value entries.
        for (ssize_t start = 0; start < n;)
        {
            // The bound on n covers a last entry without a NUL. An entry of 16 characters at 0
            // ends at 16, and the next starts at 17. The header is compared like an entry and
            // simply does not match.
            auto end = start;
            while (end < n && buffer[end] != 0)
                ++end;

            if (String::fromUTF8 (buffer + start, (int) (end - start)) == "SUBSYSTEM=hidraw")
                hidrawEvent = true;

            start = end + 1;
        }
    }

    return hidrawEvent;
}

//==============================================================================
HidPlatform::Handle HidRawPlatform::open (const String& path, ReportLengths& lengths)
{
    // All checks come before the device table is touched, so a failed open() leaves no entry
    // behind.
    const auto name = path.fromLastOccurrenceOf ("/", false, false);

    if (nodeNumber (name) < 0)
        return invalidHandle;

    std::pair<uint16, uint16> expectedIds;

    {
        const std::lock_guard<std::mutex> lock (enumeratedMutex);
        auto it = enumeratedIds.find (path);

        // A path that enumerate() has not recorded has no ids to check the opened node against, so
        // it is refused.
        if (it == enumeratedIds.end())
            return invalidHandle;

        expectedIds = it->second;
    }

    MemoryBlock descriptorData;
    const auto descriptorFile = options.sysfsRoot.getChildFile ("class/hidraw").getChildFile (name).getChildFile ("device/report_descriptor");

    HidReportDescriptor descriptor;

    // The descriptor supplies the report lengths and whether reports are numbered; without it the
    // read buffer could not be sized.
    if (! readWholeFile (descriptorFile, descriptorData, maxDescriptorSize) || ! descriptor.parse (static_cast<const uint8*> (descriptorData.getData()), descriptorData.getSize()))
        return invalidHandle;

    const int fd = options.openFile ? options.openFile (path)
                                    : ::open (path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return invalidHandle;

    // The node number may have been given to another device since the enumeration.
    uint16 vendor = 0, product = 0;
    const bool idsRead = options.readNodeIds ? options.readNodeIds (fd, vendor, product)
                                             : readNodeIdsByIoctl (fd, vendor, product);

    if (! idsRead || std::make_pair (vendor, product) != expectedIds)
    {
        ::close (fd);
        return invalidHandle;
    }

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);

    // Handles count upwards and are not reused after close(), so an old handle finds no device
    // instead of someone else's.
    const auto handle = nextHandle++;
    auto& device = devices[handle];
    device.fd = fd;
    device.numbered = descriptor.numberedReports;

    struct stat info
    {};
    // Decides how the writer sends: send() without SIGPIPE for a socket, write() for a real node.
    device.socket = ::fstat (fd, &info) == 0 && S_ISSOCK (info.st_mode);

    // One byte more than the longest report, so that a longer one shows as such.
    device.scratchSize = jmax (2, descriptor.inputReportLength + 1);
    // An input length of 65 gives 66 bytes here; a device without input reports still gets 2.
    device.scratch.calloc ((size_t) device.scratchSize);

    lengths.input = descriptor.inputReportLength;
    lengths.output = descriptor.outputReportLength;
    return handle;
}

// Records where the next report goes; wait() does the reading. One read per device may be pending,
// and a second is refused until the first has completed. When this returns false, no completion
// follows.
bool HidRawPlatform::startRead (Handle handle, uint8* buffer, int length, HidIoRequest& request)
{
    auto it = devices.find (handle);

    if (it == devices.end() || it->second.gone || it->second.readPending || buffer == nullptr || length < 1)
        return false;

    auto& device = it->second;
    device.read = { buffer, nullptr, length, &request };
    device.readPending = true;
    return true;
}

bool HidRawPlatform::startWrite (Handle handle, const uint8* data, int length, HidIoRequest& request)
{
    auto it = devices.find (handle);

    if (it == devices.end() || it->second.gone || data == nullptr || length < 1)
        return false;

    // Only the pointer is queued. The bytes are copied in startNextWrite(), so data must stay
    // valid while earlier writes are still ahead of it.
    it->second.writes.push_back ({ nullptr, data, length, &request });
    wake();
    return true;
}

// The aborted requests complete at the next wait(), not here. The device stays open, and a later
// write gets a new Writer if the old one was retired.
void HidRawPlatform::cancel (Handle handle)
{
    auto it = devices.find (handle);

    if (it != devices.end())
        abortAll (it->second, HidIoStatus::aborted);
}

void HidRawPlatform::close (Handle handle)
{
    auto it = devices.find (handle);

    if (it == devices.end())
        return;

    // Moves the requests into completions first, so they still complete after the device entry has
    // been erased.
    abortAll (it->second, HidIoStatus::aborted);
    retireWriter (it->second);
    ::close (it->second.fd);
    devices.erase (it);
}

// Ends all the device's pending operations with the given status by queueing their completions.
// Clearing readPending and the write queue ensures that none is completed a second time.
void HidRawPlatform::abortAll (Device& device, HidIoStatus status)
{
    if (device.readPending)
    {
        completions.push_back ({ device.read.request, status, 0 });
        device.readPending = false;
    }

    // The write under way is still at the front of this queue, so it is completed here too, even
    // though its report may yet reach the device.
    for (auto& write : device.writes)
        completions.push_back ({ write.request, status, 0 });

    device.writes.clear();

    // A write under way cannot be taken back; its writer is left to finish alone.
    if (device.writeBusy)
        retireWriter (device);
}

void HidRawPlatform::retireWriter (Device& device)
{
    // Lets startNextWrite() go on with a new Writer, and keeps collectWrite() from taking a write
    // off the queue for the old one.
    device.writeBusy = false;

    if (device.writer == nullptr)
        return;

    {
        // quit must change under the lock; otherwise the writer could test its condition just
        // before the change and then sleep through the notification.
        const std::lock_guard<std::mutex> lock (device.writer->mutex);
        device.writer->quit = true;
    }

    device.writer->jobArrived.notify_all();
    // Kept until joined: the thread uses the Writer through a plain pointer, and destroying a
    // std::thread that is still joinable terminates the process.
    retiredWriters.push_back (std::move (device.writer));
    device.writer = nullptr;
}

// With all false, joins only writers that have finished, so wait() is not held up. With all true,
// waits for each one, however long its write takes.
void HidRawPlatform::reapWriters (bool all)
{
    for (auto it = retiredWriters.begin(); it != retiredWriters.end();)
    {
        auto& writer = **it;

        if (all || writer.finished)
        {
            if (writer.thread.joinable())
                writer.thread.join();

            it = retiredWriters.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

// Gives the oldest queued write to the device's writer, creating the thread on first use. One
// write at a time keeps the reports in order; the entry stays at the front until collectWrite() or
// abortAll() removes it.
void HidRawPlatform::startNextWrite (Device& device)
{
    if (device.writeBusy || device.gone || device.writes.empty())
        return;

    if (device.writer == nullptr)
    {
        // With a duplicate, close() can close device.fd while the writer still uses its own
        // number, which then cannot be reused for another file under it.
        const int fd = ::fcntl (device.fd, F_DUPFD_CLOEXEC, 0);

        if (fd < 0)
        {
            // Only the front write fails; the next one tries again on a later pass.
            completions.push_back ({ device.writes.front().request, statusForErrno (errno), 0 });
            device.writes.pop_front();
            return;
        }

        auto writer = std::make_shared<Writer>();
        // The plain pointer stays valid because the device, and after it retiredWriters, holds the
        // Writer until the thread has been joined.
        writer->thread = std::thread ([w = writer.get(), fd, socket = device.socket, f = options.writeFile, wfd = wakeFd] { w->run (fd, socket, f, wfd); });
        device.writer = std::move (writer);
    }

    const auto& write = device.writes.front();

    {
        const std::lock_guard<std::mutex> lock (device.writer->mutex);
        // From here on the writer uses its own copy and no longer reads the caller's buffer.
        device.writer->job.assign (write.writeData, write.writeData + write.length);
        device.writer->hasJob = true;
        device.writer->done = false;
    }

    device.writer->jobArrived.notify_one();
    device.writeBusy = true;
}

// Takes a finished result without waiting for one: if the writer is still busy, the write stays
// queued for a later pass.
void HidRawPlatform::collectWrite (Device& device)
{
    if (! device.writeBusy || device.writer == nullptr)
        return;

    ssize_t n;
    int error;

    {
        const std::lock_guard<std::mutex> lock (device.writer->mutex);

        if (! device.writer->done)
            return;

        device.writer->done = false;
        n = device.writer->result;
        error = device.writer->error;
    }

    device.writeBusy = false;
    const auto write = device.writes.front();
    device.writes.pop_front();

    // A report counts as sent only when whole: 5 of 8 bytes ends as error with a count of 5, and a
    // failed write reports 0 bytes.
    if (n == write.length)
        completions.push_back ({ write.request, HidIoStatus::ok, (int) n });
    else
        completions.push_back ({ write.request, n < 0 ? statusForErrno (error) : HidIoStatus::error, (int) jmax ((ssize_t) 0, n) });
}

// Separates a vanished device or peer from other failures. It only translates; marking the device
// as gone is left to the read side.
HidIoStatus HidRawPlatform::statusForErrno (int error) noexcept
{
    switch (error)
    {
        case ENODEV:
        case EIO:
        case ENXIO:
        case EPIPE:
        case ECONNRESET:
        case ESHUTDOWN:
            return HidIoStatus::gone;
        default:
            return HidIoStatus::error;
    }
}

void HidRawPlatform::serviceRead (Device& device)
{
    // Reads into the scratch buffer, not the caller's, so that a report too long for the caller
    // can be measured and an id byte put in front.
    const auto n = ::read (device.fd, device.scratch.get(), (size_t) device.scratchSize);

    // Nothing was read, so readPending stays set and the next wait() tries again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;

    auto& read = device.read;
    // Cleared before abortAll() can run below, which would otherwise complete this read twice.
    device.readPending = false;

    if (n <= 0)
    {
        // End of file is a hang-up: the node (or the peer standing in for it) is gone.
        device.gone = true;
        completions.push_back ({ read.request, n == 0 ? HidIoStatus::gone : statusForErrno (errno), 0 });
        abortAll (device, HidIoStatus::gone);
        return;
    }

    int bytes = (int) n;

    if (device.numbered)
    {
        std::memcpy (read.readBuffer, device.scratch.get(), (size_t) jmin (bytes, read.length));
    }
    else
    {
        // Unnumbered reports arrive without an id, so a 0 is put in front: 8 bytes from the device
        // fill places 0 to 8 and count as 9. Into a buffer of 5 only 4 of them are stored, but the
        // count is still 9, which shows the caller that the report was longer.
        read.readBuffer[0] = 0;
        std::memcpy (read.readBuffer + 1, device.scratch.get(), (size_t) jmin (bytes, read.length - 1));
        ++bytes;
    }

    completions.push_back ({ read.request, HidIoStatus::ok, bytes });
}

// One pass of the I/O thread: collect and start writes, deliver what is already complete, else
// poll, serve the devices that woke it, and run the completions.
int HidRawPlatform::wait (int timeoutMs)
{
    reapWriters (false);

    for (auto& entry : devices)
    {
        collectWrite (entry.second);
        startNextWrite (entry.second);
    }

    // Aborted requests and finished writes are delivered now instead of after the timeout.
    if (! completions.empty())
        return runCompletions();

    std::vector<pollfd> fds;
    // polled[i - 1] belongs to fds[i], because fds[0] is the wake descriptor. The pointers hold
    // because no device is added or removed before the completions run.
    std::vector<Device*> polled;
    fds.reserve (devices.size() + 1);
    polled.reserve (devices.size());
    fds.push_back ({ wakeFd, POLLIN, 0 });

    for (auto& entry : devices)
    {
        auto& device = entry.second;

        // Without a pending read, waiting input would make poll() return at once each time with
        // nobody to take it.
        if (device.gone || ! device.readPending)
            continue;

        fds.push_back ({ device.fd, (short) POLLIN, 0 });
        polled.push_back (&device);
    }

    // completions is empty at this point, so a timeout or an interrupted poll() returns 0.
    if (::poll (fds.data(), (nfds_t) fds.size(), jmax (0, timeoutMs)) <= 0)
        return runCompletions();

    if (fds[0].revents & POLLIN)
    {
        // Reading resets the eventfd's counter, so several wake() calls end in one early return.
        // Left unread, it would make each later poll() return immediately.
        uint64 value;
        [[maybe_unused]] auto n = ::read (wakeFd, &value, sizeof (value));
    }

    for (size_t i = 1; i < fds.size(); ++i)
    {
        auto& device = *polled[i - 1];
        const auto events = fds[i].revents;

        if ((events & POLLIN) && device.readPending)
            serviceRead (device);

        // When a hang-up comes together with readable data, the data goes first; later passes read
        // on until the end of file reports the device as gone.
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) && (events & POLLIN) == 0 && ! device.gone)
        {
            device.gone = true;
            abortAll (device, HidIoStatus::gone);
        }
    }

    // Often it was a writer that woke the poll: its result is delivered in this same call, and the
    // next queued write starts without waiting for another pass.
    for (auto& entry : devices)
    {
        collectWrite (entry.second);
        startNextWrite (entry.second);
    }

    return runCompletions();
}

int HidRawPlatform::runCompletions()
{
    // Moved out first, because a completion may call cancel() or close(), which add entries to
    // completions. Those run in the next wait() and do not disturb this loop.
    auto ready = std::move (completions);
    completions.clear();

    for (auto& c : ready)
        if (c.request != nullptr && c.request->completion != nullptr)
            c.request->completion (*c.request, c.status, c.bytes);

    return (int) ready.size();
}

// Reads at most maxBytes, and a longer file is cut there and still counts as read. An empty file
// succeeds with no data; false means that opening or reading failed.
bool HidRawPlatform::readWholeFile (const File& file, MemoryBlock& data, size_t maxBytes)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    data.setSize (maxBytes, false);
    size_t size = 0;
    bool ok = true;

    // A read may return fewer bytes than asked for, so go on until the end of the file or the
    // limit.
    while (size < maxBytes)
    {
        const auto n = ::read (fd, static_cast<char*> (data.getData()) + size, maxBytes - size);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            ok = false;

        if (n <= 0)
            break;

        size += (size_t) n;
    }

    ::close (fd);
    data.setSize (size, false);
    return ok;
}

// Touches nothing but the eventfd, so other threads may call it. A call made before wait() reaches
// poll() is not lost, as the counter stays set until it is read.
void HidRawPlatform::wake()
{
    if (wakeFd >= 0)
    {
        const uint64 one = 1;
        [[maybe_unused]] auto n = ::write (wakeFd, &one, sizeof (one));
    }
}

} // namespace juce
