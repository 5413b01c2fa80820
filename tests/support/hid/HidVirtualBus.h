#pragma once

#include "library/hid/platform/HidPlatform.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

// The unit's USB ids (KVQ_UNIT_VENDOR_ID, KVQ_UNIT_PRODUCT_ID) come from the
// product's build settings, as for the product's own code.

namespace juce
{

struct HidVirtualBusCore;

/** One report a simulated unit received, as written: report id byte first. */
struct HidVirtualOutput
{
    double timeMs = 0; // Time::getMillisecondCounterHiRes() when written
    std::vector<uint8> bytes;

    /** The bytes after the report id (the unit's 64-byte payload for a reply). */
    const uint8* payload() const noexcept { return bytes.size() > 1 ? bytes.data() + 1 : nullptr; }
    int payloadSize() const noexcept { return bytes.empty() ? 0 : (int) bytes.size() - 1; }
    uint8 payloadByte (int i) const { return i >= 0 && i < payloadSize() ? bytes[(size_t) i + 1] : 0; }
};

/** A simulated unit on a HidVirtualBus. It speaks the unit's report protocol:
    its input report is the report id 0 and a 64-byte payload (serial in bytes 1
    to 4 big-endian, firmware in byte 9, flags in byte 11, the nine control codes
    in bytes 12 to 20, four big-endian meters in tenths of a dB in bytes 21 to 28);
    a reply whose payload byte 0 is 6 sets its control codes and its ENGAGE and
    QUANTIZE flags, which its following reports carry back.

    Every method may be called from any thread.
*/
class HidVirtualUnit : public std::enable_shared_from_this<HidVirtualUnit>
{
public:
    using Ptr = std::shared_ptr<HidVirtualUnit>;

    enum : int
    {
        payloadSize = 64,
        serialOffset = 1,
        firmwareOffset = 9,
        flagsOffset = 11,
        controlsOffset = 12,
        numControls = 9,
        metersOffset = 21,
        numMeters = 4,
        replyMarker = 6
    };

    enum Flag : uint8
    {
        engageFlag = 0x02,
        quantizeFlag = 0x08,
        limitedEditionFlag = 0x10
    };

    enum class WriteMode
    {
        adopt,  // record, complete, and take a reply's controls over (default)
        ignore, // record and complete, change nothing
        hold,   // record and complete; a reply's controls wait for releaseHeldReply()
        fail,   // complete with an error, record nothing
        stall   // never complete until cancelled or closed
    };

    ~HidVirtualUnit();

    const String& getPath() const noexcept { return path; }
    uint16 getVendorId() const noexcept { return vendorId; }
    uint16 getProductId() const noexcept { return productId; }
    bool isAttached() const;

    //==============================================================================
    // Report content
    void setSerialNumber (uint32);
    uint32 getSerialNumber() const;
    void setFirmware (uint8 versionByte); // 0x12 = 1.2
    void setFlags (uint8);
    uint8 getFlags() const;
    void setControl (int index, uint8 code); // index 0..8 = payload bytes 12..20
    uint8 getControl (int index) const;
    void setMeter (int index, int16 tenthsOfDb); // index 0..3 = in L, in R, out L, out R
    void setPayloadByte (int offset, uint8);
    uint8 getPayloadByte (int offset) const;
    std::array<uint8, payloadSize> getPayload() const;

    //==============================================================================
    // Scripting
    /** Reports are sent this often to every open handle; 0 sends only on pushReport(). */
    void setReportPeriodMs (int milliseconds);

    /** The lengths an opener is told (report id included); default 65 and 65. */
    void setReportLengths (int inputLength, int outputLength);

    /** The length of the reports actually sent, to script wrong lengths; -1 (the
        default) sends the declared input length. */
    void setDeliveredLength (int bytes);

    /** Opening fails, as when another program holds the unit exclusively. */
    void setRefuseOpen (bool);

    void setWriteMode (WriteMode);

    /** Takes over the controls of the oldest reply held back (WriteMode::hold),
        as the unit would have on receiving it; false when none is held. */
    bool releaseHeldReply();

    /** After this many more delivered reports the unit is unplugged while the
        next read is pending; -1 (the default) never. */
    void setVanishAfterReports (int reports);

    /** Sends one report now to every open handle (kept in a 32-report input
        queue while no read is pending, as a driver does). */
    void pushReport();

    //==============================================================================
    // Observation
    std::vector<HidVirtualOutput> getOutputs() const;
    int getNumOutputs() const;
    void clearOutputs();

    /** Waits until at least count outputs were recorded; on the message thread
        it keeps dispatching messages meanwhile. */
    bool waitForOutputs (int count, int timeoutMs) const;

    int getNumOpenHandles() const;
    int getNumOpens() const;            // successful opens so far
    int getNumReportsDelivered() const; // reports that completed a read
    int getNumReportsHandled() const;   // of those, the ones whose reader has returned (a reply it made is written)
    bool isCaughtUp() const;            // every report made has been read and its reader has returned
    bool hasPendingRead() const;
    int getNumWritesInFlight() const; // stalled writes not yet completed

private:
    friend struct HidVirtualBusCore;
    friend class HidVirtualBus;
    friend class HidVirtualPlatform;

    HidVirtualUnit (std::shared_ptr<HidVirtualBusCore>, const String& path, uint16 vendorId, uint16 productId);

    std::vector<uint8> makeReportLocked() const;
    void setSerialNumberLocked (uint32);
    void rescheduleLocked();
    void adoptLocked (const std::vector<uint8>& reply); // the written bytes, report id first

    std::shared_ptr<HidVirtualBusCore> core;
    const String path;
    const uint16 vendorId, productId;

    // Guarded by the bus's mutex.
    bool attached = false;
    std::array<uint8, payloadSize> payload {};
    int periodMs = 10;
    int inputLength = 65, outputLength = 65;
    int deliveredLength = -1;
    bool refuseOpen = false;
    WriteMode writeMode = WriteMode::adopt;
    int vanishAfter = -1;
    int opens = 0, reportsDelivered = 0, reportsHandled = 0;
    std::vector<HidVirtualOutput> outputs;
    std::deque<std::vector<uint8>> heldReplies;

    JUCE_DECLARE_NON_COPYABLE (HidVirtualUnit)
};

/** An in-process HID bus with simulated units, for tests and benchmarks (it is
    built into their support library, never into the plug-in). While a bus exists, every HID manager started afterwards talks to it
    (the previous backend returns when the bus is destroyed); createPlatform()
    connects one explicitly.

    Attaching and detaching post device-change notices to the message thread, as
    the system does for real devices. Units stay usable (and re-attachable) after
    the bus has gone; they are simply detached.
*/
class HidVirtualBus
{
public:
    HidVirtualBus();
    ~HidVirtualBus();

    /** Plugs in a new unit. An empty path gets "virtual:N"; two units may share
        a path (the first attached one is opened). */
    HidVirtualUnit::Ptr attachUnit (const String& path = {},
                                    uint16 vendorId = KVQ_UNIT_VENDOR_ID,
                                    uint16 productId = KVQ_UNIT_PRODUCT_ID);

    /** Unplugs: open handles go dead (pending operations complete as gone). */
    void detach (HidVirtualUnit&);

    /** Plugs a detached unit back in under its path, keeping its content. */
    void reattach (HidVirtualUnit&);

    /** Posts a device-change notice that changes nothing (another device came or went). */
    void notifyUnrelatedChange();

    std::unique_ptr<HidPlatform> createPlatform();

    /** Polls a condition until it holds or the time is up, dispatching messages
        when called on the message thread. */
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

private:
    std::shared_ptr<HidVirtualBusCore> core;
    HidPlatform::Factory previousFactory;

    JUCE_DECLARE_NON_COPYABLE (HidVirtualBus)
};

} // namespace juce
