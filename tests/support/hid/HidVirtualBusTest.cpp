/*
 * Tests an in-memory HID bus through the platform interface it hands out, the way an I/O thread
 * would use it. A unit is attached under a path, a port opens that path, and the unit is scripted
 * to send reports or to treat writes in a given way. Starting a read or write returns before its
 * result is known; the completion callback runs inside a later wait and fills the recorder. So
 * each test starts a request, waits, and then looks at the recorder and at the unit's own state.
 */
#include "support/HidTestListener.h"
#include "support/HidIoRecorder.h"

using namespace juce;
using Recorder = HidIoRecorder;

namespace
{
/** Drives one platform handle by hand, as the I/O thread would. */
struct Port
{
    // Does not check the handle, so a test that depends on a successful open asserts it itself.
    // The open call also fills in the report lengths.
    explicit Port (HidVirtualBus& bus, const String& path) : platform (bus.createPlatform())
    {
        handle = platform->open (path, lengths);
    }

    // Gives up after 100 waits, so a report that never comes shows up as a failed status check and
    // not as a hang.
    std::array<uint8, 65> readReport()
    {
        std::array<uint8, 65> buffer {};
        Recorder r;
        HidIoRequest request { Recorder::complete, &r };
        EXPECT_TRUE (platform->startRead (handle, buffer.data(), 65, request));

        for (int i = 0; i < 100 && r.count == 0; ++i)
            platform->wait (10);

        EXPECT_EQ (r.status, HidIoStatus::ok);
        return buffer;
    }

    // One wait is enough for a write that can finish at once. The recorder lives in this function,
    // so a write that stays pending must not go through here; the stalled case starts its own.
    Recorder write (std::vector<uint8> bytes)
    {
        Recorder r;
        HidIoRequest request { Recorder::complete, &r };

        if (platform->startWrite (handle, bytes.data(), (int) bytes.size(), request))
            platform->wait (0);

        return r;
    }

    std::unique_ptr<HidPlatform> platform;
    HidPlatform::ReportLengths lengths;
    HidPlatform::Handle handle;
};

// Index 0 is the report id, which is why payload offset n is written at 1 + n. The serial byte is
// a decoy: if a unit took it over, its serial number would no longer be 0x01020304.
std::vector<uint8> reply (uint8 marker, uint8 flags, uint8 firstControl)
{
    std::vector<uint8> bytes (65, 0);
    bytes[1] = marker;
    bytes[1 + 4] = 0xff; // serial byte 4 in a control reply
    bytes[1 + HidVirtualUnit::flagsOffset] = flags;
    bytes[1 + HidVirtualUnit::controlsOffset] = firstControl;
    bytes[1 + HidVirtualUnit::controlsOffset + 8] = 99;
    return bytes;
}
}

TEST (HidVirtualBus, UnitSpeaksTheReportLayoutAndAdoptsOnlyMarkedReplies)
{
    HidVirtualBus bus;
    auto unit = bus.attachUnit ("u:1");
    // With no periodic reports, each read gets the report that the test pushed.
    unit->setReportPeriodMs (0);
    unit->setSerialNumber (0x01020304);
    unit->setFirmware (0x12);
    unit->setFlags (HidVirtualUnit::limitedEditionFlag | HidVirtualUnit::quantizeFlag);
    unit->setMeter (0, -200);
    unit->setMeter (3, 0x7fff);

    Port port (bus, "u:1");
    ASSERT_NE (port.handle, HidPlatform::invalidHandle);
    EXPECT_EQ (port.lengths.input, 65);
    EXPECT_EQ (port.lengths.output, 65);

    // Pushed before any read is pending, so the bus has to keep the report until one starts.
    unit->pushReport();
    auto report = port.readReport();
    EXPECT_EQ (report[0], 0) << "report id";
    EXPECT_EQ (std::vector<uint8> (report.begin() + 2, report.begin() + 6), (std::vector<uint8> { 1, 2, 3, 4 }));
    EXPECT_EQ (report[1 + 9], 0x12);
    EXPECT_EQ (report[1 + 11], 0x18);
    // Meters are 16 bits, high byte first: -200 is 0xff38. Meter 3 sits 2 * 3 bytes further on, at
    // 21 + 6 = 27.
    EXPECT_EQ (report[1 + 21], 0xff);
    EXPECT_EQ (report[1 + 22], 0x38);
    EXPECT_EQ (report[1 + 27], 0x7f);
    EXPECT_EQ (report[1 + 28], 0xff);

    // A keep-alive (byte 0 = 0) is recorded and changes nothing.
    const auto t0 = Time::getMillisecondCounterHiRes();
    EXPECT_EQ (port.write (reply (0, HidVirtualUnit::engageFlag, 50)).status, HidIoStatus::ok);
    EXPECT_EQ (unit->getControl (0), 0);

    // A control reply sets the controls and the two writable flags, nothing else.
    EXPECT_EQ (port.write (reply (6, HidVirtualUnit::engageFlag, 50)).status, HidIoStatus::ok);
    // Taken after both writes, so t0 and t1 enclose the time stamps checked at the end.
    const auto t1 = Time::getMillisecondCounterHiRes();
    EXPECT_EQ (unit->getControl (0), 50);
    EXPECT_EQ (unit->getControl (8), 99);
    // The reply left the quantize bit out, so that flag is cleared. The limited edition bit was
    // missing too but stays, as a reply cannot write it.
    EXPECT_EQ (unit->getFlags(), HidVirtualUnit::limitedEditionFlag | HidVirtualUnit::engageFlag);
    EXPECT_EQ (unit->getSerialNumber(), 0x01020304u);

    unit->pushReport();
    report = port.readReport();
    EXPECT_EQ (report[1 + HidVirtualUnit::controlsOffset], 50);

    // The ignored keep-alive is listed as well. Payload indexes leave out the report id, so a
    // 65-byte write has 64 payload bytes.
    const auto outputs = unit->getOutputs();
    ASSERT_EQ (outputs.size(), 2u);
    EXPECT_EQ (outputs[0].payloadByte (0), 0);
    EXPECT_EQ (outputs[1].payloadByte (0), 6);
    EXPECT_EQ (outputs[1].payloadSize(), 64);
    EXPECT_GE (outputs[0].timeMs, t0);
    EXPECT_LE (outputs[0].timeMs, outputs[1].timeMs);
    EXPECT_LE (outputs[1].timeMs, t1);
}

TEST (HidVirtualBus, ScriptedWriteBehaviour)
{
    // Recorded and adopted are separate because a unit can log a write, report success and still
    // leave its controls alone, as the ignore row expects.
    struct Case
    {
        HidVirtualUnit::WriteMode mode;
        int length;
        HidIoStatus status;
        int recorded;
        bool adopted;
    };
    const Case cases[] {
        // clang-format off
        { HidVirtualUnit::WriteMode::adopt, 65, HidIoStatus::ok, 1, true },
        { HidVirtualUnit::WriteMode::ignore, 65, HidIoStatus::ok, 1, false },
        { HidVirtualUnit::WriteMode::fail, 65, HidIoStatus::error, 0, false },
        { HidVirtualUnit::WriteMode::adopt, 66, HidIoStatus::error, 0, false },  // longer than the output report
        // clang-format on
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (int) c.mode << " / " << c.length);
        // A fresh bus for each row keeps the output count and the controls from carrying over.
        HidVirtualBus bus;
        auto unit = bus.attachUnit ("u:1");
        unit->setWriteMode (c.mode);
        Port port (bus, "u:1");

        auto bytes = reply (6, 0, 33);
        // For the 66-byte row this appends one zero; the reply itself stays valid, so length is
        // the sole reason to reject it.
        bytes.resize ((size_t) c.length);
        const auto r = port.write (bytes);
        // Failed writes must also report through the callback, exactly once.
        EXPECT_EQ (r.count, 1);
        EXPECT_EQ (r.status, c.status);
        EXPECT_EQ (unit->getNumOutputs(), c.recorded);
        EXPECT_EQ (unit->getControl (0) == 33, c.adopted);
    }

    // A stalled write completes only when cancelled.
    HidVirtualBus bus;
    auto unit = bus.attachUnit ("u:1");
    unit->setWriteMode (HidVirtualUnit::WriteMode::stall);
    Port port (bus, "u:1");
    auto bytes = reply (6, 0, 33);
    Recorder r;
    HidIoRequest request { Recorder::complete, &r };
    ASSERT_TRUE (port.platform->startWrite (port.handle, bytes.data(), 65, request));
    port.platform->wait (20);
    EXPECT_EQ (r.count, 0);
    EXPECT_EQ (unit->getNumWritesInFlight(), 1);
    // Closing ends the write, but its callback still arrives in the wait that follows, so the
    // request and recorder must outlive the close.
    port.platform->close (port.handle);
    port.platform->wait (0);
    EXPECT_EQ (r.status, HidIoStatus::aborted);
}

TEST (HidVirtualBus, OperationsCompleteInsideTheWaitWithTheirStatus)
{
    HidVirtualBus bus;
    auto unit = bus.attachUnit ("u:1");
    // Has other vendor and product ids, so the enumeration below must filter it out.
    auto other = bus.attachUnit ("o:1", 0x1111, 0x2222);
    unit->setReportPeriodMs (0);

    Port port (bus, "u:1");
    EXPECT_EQ (port.platform->enumerate (KVQ_UNIT_VENDOR_ID, KVQ_UNIT_PRODUCT_ID), StringArray ("u:1"));

    std::array<uint8, 65> buffer {};
    Recorder r;
    HidIoRequest request { Recorder::complete, &r };

    ASSERT_TRUE (port.platform->startRead (port.handle, buffer.data(), 65, request));
    EXPECT_FALSE (port.platform->startRead (port.handle, buffer.data(), 65, request)) << "one read at a time";
    unit->pushReport();
    // Pushing a report satisfies the read but must not run the callback; that is left to the wait.
    EXPECT_EQ (r.count, 0);
    port.platform->wait (0);
    EXPECT_EQ (r.status, HidIoStatus::ok);
    EXPECT_EQ (r.bytes, 65);

    // Resets the recorder in place, so the pointer held by the request stays valid.
    r = {};
    ASSERT_TRUE (port.platform->startRead (port.handle, buffer.data(), 65, request));
    port.platform->cancel (port.handle);
    port.platform->wait (0);
    EXPECT_EQ (r.status, HidIoStatus::aborted);

    r = {};
    ASSERT_TRUE (port.platform->startRead (port.handle, buffer.data(), 65, request));
    // A pending read ends as gone, not aborted, which lets a caller tell an unplugged unit from
    // its own cancel.
    bus.detach (*unit);
    port.platform->wait (0);
    EXPECT_EQ (r.status, HidIoStatus::gone);
    EXPECT_FALSE (port.platform->startRead (port.handle, buffer.data(), 65, request));
    EXPECT_TRUE (port.platform->enumerate (KVQ_UNIT_VENDOR_ID, KVQ_UNIT_PRODUCT_ID).isEmpty());

    HidPlatform::ReportLengths lengths;
    EXPECT_EQ (port.platform->open ("u:1", lengths), HidPlatform::invalidHandle) << "detached";
    other->setRefuseOpen (true);
    EXPECT_EQ (port.platform->open ("o:1", lengths), HidPlatform::invalidHandle) << "refused";
}

TEST (HidVirtualBus, PeriodicReportsFollowThePeriod)
{
    HidVirtualBus bus;
    auto unit = bus.attachUnit();
    unit->setReportPeriodMs (5);
    Port port (bus, unit->getPath());

    // Load can only stretch a round, so every round must take at least nine
    // periods and the best one must not take far longer.
    double best = 1.0e9;

    // Stops at the first round under 500 ms; further rounds run only after a slow one.
    for (int round = 0; round < 3 && best >= 500.0; ++round)
    {
        const auto t0 = Time::getMillisecondCounterHiRes();
        for (int i = 0; i < 10; ++i)
            port.readReport();

        const auto elapsed = Time::getMillisecondCounterHiRes() - t0;
        // Ten reports span nine gaps of 5 ms, or 45 ms, as the first may come at once. The limit
        // of 40 leaves some slack for the clock.
        EXPECT_GE (elapsed, 40.0);
        best = jmin (best, elapsed);
    }

    EXPECT_LT (best, 500.0);
}
