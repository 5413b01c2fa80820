#include "library/hid/platform/HidRawPlatform.h"
#include "library/hid/platform/HidReportDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juce
{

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

            if (fields.size() != 3 || ! isHex (fields[1]) || ! isHex (fields[2])
                || fields[1].length() > 8 || fields[2].length() > 8)
                return false;

            vendor = (uint32) fields[1].getHexValue64();
            product = (uint32) fields[2].getHexValue64();
            return true;
        }

        return false;
    }

    int nodeNumber (const String& name)
    {
        auto digits = name.fromFirstOccurrenceOf ("hidraw", false, false);
        return digits.containsOnly ("0123456789") && digits.isNotEmpty() ? digits.getIntValue() : -1;
    }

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
}

HidRawPlatform::~HidRawPlatform()
{
    stopTimer();

    for (auto& entry : devices)
        ::close (entry.second.fd);

    if (ownsUeventFd && ueventFd >= 0)
        ::close (ueventFd);

    if (wakeFd >= 0)
        ::close (wakeFd);
}

//==============================================================================
StringArray HidRawPlatform::enumerate (uint16 vendorId, uint16 productId)
{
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
    std::sort (names.begin(), names.end(), [] (const String& a, const String& b)
    {
        return nodeNumber (a) < nodeNumber (b);
    });

    StringArray paths;

    for (auto& name : names)
    {
        uint32 vendor = 0, product = 0;

        if (readHidId (classDir.getChildFile (name).getChildFile ("device/uevent"), vendor, product)
            && vendor == vendorId && product == productId)
            paths.add (options.deviceDirectory + "/" + name);
    }

    return paths;
}

void HidRawPlatform::setDeviceChangeCallback (std::function<void()> callback)
{
    changeCallback = std::move (callback);

    if (! changeCallback)
    {
        stopTimer();
        return;
    }

    if (ueventFd < 0)
    {
        if (options.ueventFd >= 0)
        {
            ueventFd = options.ueventFd;
        }
        else if (options.useNetlink)
        {
            ueventFd = openNetlinkUevents();
            ownsUeventFd = ueventFd >= 0;
        }
    }

    lastRescan = Time::getMillisecondCounter();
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
        lastRescan = Time::getMillisecondCounter();
        changed = true;
    }

    if (changed)
        if (auto callback = changeCallback)
            callback();
}

bool HidRawPlatform::drainUevents()
{
    bool hidrawEvent = false;
    char buffer[8192];

    for (;;)
    {
        pollfd p { ueventFd, POLLIN, 0 };

        if (::poll (&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0)
            break;

        const auto n = ::read (ueventFd, buffer, sizeof (buffer));

        if (n <= 0)
            break;

        // A uevent is a header followed by NUL-separated KEY=value entries.
        for (ssize_t start = 0; start < n;)
        {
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
    const auto name = path.fromLastOccurrenceOf ("/", false, false);

    if (nodeNumber (name) < 0)
        return invalidHandle;

    MemoryBlock descriptorData;
    const auto descriptorFile = options.sysfsRoot.getChildFile ("class/hidraw").getChildFile (name)
                                                 .getChildFile ("device/report_descriptor");

    HidReportDescriptor descriptor;

    if (! descriptorFile.loadFileAsData (descriptorData)
        || ! descriptor.parse (static_cast<const uint8*> (descriptorData.getData()), descriptorData.getSize()))
        return invalidHandle;

    const int fd = options.openFile ? options.openFile (path)
                                    : ::open (path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return invalidHandle;

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);

    const auto handle = nextHandle++;
    auto& device = devices[handle];
    device.fd = fd;
    device.numbered = descriptor.numberedReports;

    struct stat info {};
    device.socket = ::fstat (fd, &info) == 0 && S_ISSOCK (info.st_mode);

    // One byte more than the longest report, so that a longer one shows as such.
    device.scratchSize = jmax (2, descriptor.inputReportLength + 1);
    device.scratch.calloc ((size_t) device.scratchSize);

    lengths.input = descriptor.inputReportLength;
    lengths.output = descriptor.outputReportLength;
    return handle;
}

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

    auto& device = it->second;
    const Operation write { nullptr, data, length, &request };

    if (device.writes.empty() && tryWrite (device, write))
        return true;

    device.writes.push_back (write);
    return true;
}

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

    abortAll (it->second, HidIoStatus::aborted);
    ::close (it->second.fd);
    devices.erase (it);
}

void HidRawPlatform::abortAll (Device& device, HidIoStatus status)
{
    if (device.readPending)
    {
        completions.push_back ({ device.read.request, status, 0 });
        device.readPending = false;
    }

    for (auto& write : device.writes)
        completions.push_back ({ write.request, status, 0 });

    device.writes.clear();
}

HidIoStatus HidRawPlatform::statusForErrno (int error) noexcept
{
    switch (error)
    {
        case ENODEV: case EIO: case ENXIO: case EPIPE: case ECONNRESET: case ESHUTDOWN:
            return HidIoStatus::gone;
        default:
            return HidIoStatus::error;
    }
}

void HidRawPlatform::serviceRead (Device& device)
{
    const auto n = ::read (device.fd, device.scratch.get(), (size_t) device.scratchSize);

    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;

    auto& read = device.read;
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
        read.readBuffer[0] = 0;
        std::memcpy (read.readBuffer + 1, device.scratch.get(), (size_t) jmin (bytes, read.length - 1));
        ++bytes;
    }

    completions.push_back ({ read.request, HidIoStatus::ok, bytes });
}

bool HidRawPlatform::tryWrite (Device& device, const Operation& write)
{
    // A socket standing in for the node must not raise SIGPIPE once its peer is gone.
    const auto n = device.socket ? ::send (device.fd, write.writeData, (size_t) write.length, MSG_NOSIGNAL)
                                 : ::write (device.fd, write.writeData, (size_t) write.length);

    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false;

    if (n == write.length)
        completions.push_back ({ write.request, HidIoStatus::ok, (int) n });
    else
        completions.push_back ({ write.request, n < 0 ? statusForErrno (errno) : HidIoStatus::error, (int) jmax ((ssize_t) 0, n) });

    return true;
}

int HidRawPlatform::wait (int timeoutMs)
{
    if (! completions.empty())
        return runCompletions();

    std::vector<pollfd> fds;
    std::vector<Device*> polled;
    fds.reserve (devices.size() + 1);
    polled.reserve (devices.size());
    fds.push_back ({ wakeFd, POLLIN, 0 });

    for (auto& entry : devices)
    {
        auto& device = entry.second;

        if (device.gone || (! device.readPending && device.writes.empty()))
            continue;

        fds.push_back ({ device.fd, (short) ((device.readPending ? POLLIN : 0) | (device.writes.empty() ? 0 : POLLOUT)), 0 });
        polled.push_back (&device);
    }

    if (::poll (fds.data(), (nfds_t) fds.size(), jmax (0, timeoutMs)) <= 0)
        return runCompletions();

    if (fds[0].revents & POLLIN)
    {
        uint64 value;
        [[maybe_unused]] auto n = ::read (wakeFd, &value, sizeof (value));
    }

    for (size_t i = 1; i < fds.size(); ++i)
    {
        auto& device = *polled[i - 1];
        const auto events = fds[i].revents;

        if ((events & POLLIN) && device.readPending)
            serviceRead (device);

        if ((events & POLLOUT) && ! device.gone)
            while (! device.writes.empty() && tryWrite (device, device.writes.front()))
                device.writes.pop_front();

        if ((events & (POLLHUP | POLLERR | POLLNVAL)) && (events & POLLIN) == 0 && ! device.gone)
        {
            device.gone = true;
            abortAll (device, HidIoStatus::gone);
        }
    }

    return runCompletions();
}

int HidRawPlatform::runCompletions()
{
    auto ready = std::move (completions);
    completions.clear();

    for (auto& c : ready)
        if (c.request != nullptr && c.request->completion != nullptr)
            c.request->completion (*c.request, c.status, c.bytes);

    return (int) ready.size();
}

void HidRawPlatform::wake()
{
    if (wakeFd >= 0)
    {
        const uint64 one = 1;
        [[maybe_unused]] auto n = ::write (wakeFd, &one, sizeof (one));
    }
}

} // namespace juce
