#pragma once

#include <JuceHeader.h>
#include <functional>
#include <memory>

namespace juce
{

/** How an asynchronous read or write ended. */
enum class HidIoStatus
{
    ok,      // transferred; bytes holds the report's length
    aborted, // cancelled by cancel() or close()
    gone,    // the device was unplugged or hung up
    error    // any other failure
};

/** The caller-owned record of one operation in flight. It must stay alive until
    its completion has run; the completion runs inside HidPlatform::wait() on the
    thread that called startRead()/startWrite(). */
struct HidIoRequest
{
    using Completion = void (*) (HidIoRequest&, HidIoStatus, int bytes);

    Completion completion = nullptr;
    void* context = nullptr;
};

/** The operating-system side of the HID layer.

    Discovery (enumerate, the change callback) belongs to the message thread; the
    I/O calls belong to one I/O thread, except wake(), which any thread may call.

    I/O follows the alertable-wait model: startRead()/startWrite() return at once,
    and every started operation completes exactly once, inside a later wait() on
    the I/O thread. cancel() and close() complete the handle's pending operations
    with HidIoStatus::aborted at the next wait(). Report buffers hold the report id
    in their first byte (0 for devices without numbered reports). A completion's
    byte count is the length of the report that arrived; at most the buffer's
    length is stored.
*/
class HidPlatform
{
public:
    using Handle = int;
    static constexpr Handle invalidHandle = -1;

    /** Report lengths in bytes, each including the report id byte; 0 = none. */
    struct ReportLengths
    {
        int input = 0;
        int output = 0;
    };

    virtual ~HidPlatform() = default;

    /** Paths of the attached devices with these ids, in a stable order. */
    virtual StringArray enumerate (uint16 vendorId, uint16 productId) = 0;

    /** Called on the message thread whenever devices may have come or gone.
        Bursts are not debounced here. An empty function stops the notices. */
    virtual void setDeviceChangeCallback (std::function<void()> callback) = 0;

    virtual Handle open (const String& path, ReportLengths& lengths) = 0;
    virtual bool startRead (Handle, uint8* buffer, int length, HidIoRequest&) = 0;
    virtual bool startWrite (Handle, const uint8* data, int length, HidIoRequest&) = 0;
    virtual void cancel (Handle) = 0;
    virtual void close (Handle) = 0;

    /** Waits up to timeoutMs, running completions; returns early once some have
        run or after wake(). Returns the number of completions run. */
    virtual int wait (int timeoutMs) = 0;

    virtual void wake() = 0;

    //==============================================================================
    using Factory = std::function<std::unique_ptr<HidPlatform>()>;

    /** The backend for a new HID manager: the installed factory's, else hidraw. */
    static std::unique_ptr<HidPlatform> createDefault();

    /** Installs the factory for every manager started afterwards; an empty one
        restores hidraw. Returns the factory it replaced. */
    static Factory setDefaultFactory (Factory);
};

} // namespace juce
