/*
 * Runs a HidManager and its I/O thread against simulated units on a virtual bus, and checks what a
 * request or a report does to state, handles, writes and listeners. The usual path is to attach a
 * unit, start the manager, open the device with a listener on it and push a report; the listener's
 * replier fills a reply, which the manager writes back to the unit. The I/O thread does this work,
 * so the tests poll with waitForState() or pumpUntil() before they assert. Units are attached
 * before the manager starts, because findDevice() is called right after it, and a listener must
 * come off its device before it is destroyed.
 */
#include "support/HidTestListener.h"

#include <algorithm>

using namespace juce;

namespace
{
// Adds up the inUse flags, so three writes in flight give 3. The device lock is held for the whole
// walk over the slot array.
int slotsInUse (HidManager& manager)
{
    const ScopedLock sl (manager.getDeviceLock());
    int n = 0;

    for (auto* slot : manager.getScanner()->getWriteSlots())
        n += slot->inUse.load();

    return n;
}

/** Takes a listener off its device however the test ends, so that a failed
    assertion cannot leave a dead listener for the manager's exit pass. */
struct ListenerGuard
{
    // Both members are references, so a guard has to be declared after the listener it names.
    // Locals are destroyed in reverse order, which makes the guard run while the listener still
    // exists.
    HidDevice& device;
    HidDevice::Listener& listener;
    ~ListenerGuard() { device.removeListener (&listener); }
};
}

struct HidManagerIo : HidManagerFixture
{
    HidVirtualUnit::Ptr unit;
    HidDevice::Ptr device;
    HidTestListener listener;

    // Leaves the unit attached, the manager running and the device found but not yet opened. A
    // second unit that a test needs must be attached before this call.
    void startWithUnit()
    {
        unit = bus.attachUnit ("u:1");
        // With a period of 0 the unit sends nothing by itself, so a test can count exactly the
        // reports it pushes.
        unit->setReportPeriodMs (0);
        startManager();
        device = manager->findDevice ("u:1");
        ASSERT_NE (device, nullptr);
    }

    void TearDown() override
    {
        // The pointer is null in tests that build their own managers or give up their reference
        // early. The listener comes off before the manager goes, so the shutdown has nobody to
        // notify here.
        if (device != nullptr)
            device->removeListener (&listener);

        manager.reset();
        device = nullptr;
    }
};

TEST_F (HidManagerIo, OpenAndCloseRequestsAreServedOnTheIoThreadWithin30Ms)
{
    startWithUnit();
    device->addListener (&listener);

    // The median of ten requests, best of up to twenty rounds (it stops at the
    // first within the bound): a busy machine can only slow a round down, and
    // a loaded one can slow several in a row, while a pass that came too
    // seldom slows every round.
    double bestMedian = 1.0e9;

    for (int round = 0; round < 20 && bestMedian > 30.0; ++round)
    {
        std::vector<double> latencies;

        // Each cycle adds one opening and one closing time, so a round of five cycles yields ten
        // values.
        for (int cycle = 0; cycle < 5; ++cycle)
        {
            auto t0 = Time::getMillisecondCounterHiRes();
            device->requestOpen();
            ASSERT_TRUE (waitForState (*device, HidDeviceState::open));
            latencies.push_back (Time::getMillisecondCounterHiRes() - t0);
            EXPECT_EQ (unit->getNumOpenHandles(), 1);
            EXPECT_TRUE (unit->hasPendingRead()) << "an open device is always reading";

            t0 = Time::getMillisecondCounterHiRes();
            device->requestClose();
            ASSERT_TRUE (waitForState (*device, HidDeviceState::closed));
            latencies.push_back (Time::getMillisecondCounterHiRes() - t0);
            // Checked without a wait: by the time the state reads closed, the handle must already
            // be gone.
            EXPECT_EQ (unit->getNumOpenHandles(), 0);
        }

        std::sort (latencies.begin(), latencies.end());
        // Index 10 / 2 = 5 is the sixth smallest of the ten. It stays within 30 ms as long as six
        // requests do, so four slow ones cannot spoil a round.
        bestMedian = jmin (bestMedian, latencies[latencies.size() / 2]);
    }

    EXPECT_LE (bestMedian, 30.0);

    const auto events = listener.getEvents();
    // The number of rounds varies, but each leaves ten events, so a single lost or doubled notice
    // shows as a remainder. Zero events would also pass this line, hence the check for an empty
    // list after it.
    ASSERT_EQ (events.size() % 10, 0u);
    ASSERT_FALSE (events.empty());

    for (size_t i = 0; i < events.size(); ++i)
    {
        // Every cycle opens first and closes second, so even indices must be true and odd ones
        // false.
        EXPECT_EQ (events[i].connected, i % 2 == 0);
        EXPECT_EQ (events[i].thread, "KVQHidThread");
    }
}

TEST_F (HidManagerIo, OnlyReportsOfTheExactInputLengthReachListenersAndReadingGoesOn)
{
    startWithUnit();
    unit->setPayloadByte (5, 0x5a);
    openWith (*device, listener);

    // The input report is 65 bytes, the id plus 64 of payload. The one correct length comes last,
    // so its arrival also shows that reading survived the four wrong ones.
    for (int length : { 64, 66, 1, 0, 65 })
    {
        unit->setDeliveredLength (length);
        unit->pushReport();
        // Either sign will do: the I/O thread may have armed the next read before this thread
        // looks, in which case only the delivered count shows that the report was taken.
        ASSERT_TRUE (pumpUntil ([&] { return ! unit->hasPendingRead() || unit->getNumReportsDelivered() > 0; }));
        ASSERT_TRUE (pumpUntil ([&] { return unit->hasPendingRead(); })) << "read re-armed after length " << length;
    }

    ASSERT_TRUE (pumpUntil ([&] { return listener.numReports() == 1; }));
    // Leaves time for a wrongly accepted report to turn up before the count is checked again.
    pumpFor (30);
    const auto reports = listener.getReports();
    ASSERT_EQ (reports.size(), 1u);
    ASSERT_EQ (reports[0].size(), 64u);
    EXPECT_EQ (reports[0][5], 0x5a) << "the payload starts after the report id";
    EXPECT_EQ (listener.reportThreads[0], "KVQHidThread");
    // The unit counts all five deliveries, although one alone reached the listener.
    EXPECT_EQ (unit->getNumReportsDelivered(), 5);
    EXPECT_EQ (device->getState(), HidDeviceState::open);
}

TEST_F (HidManagerIo, RepliesAreWrittenWithALeadingReportIdAndNeverPastTheOutputReport)
{
    struct Case
    {
        int replySize;
        int outputLength;
        bool written;
    };
    // A reply of n bytes takes n + 1 with the id, and is written when that fits the output length:
    // 64 + 1 fits 65 and 8 + 1 fits 9, while 9 + 1 does not fit 9. Sizes of 0 and -1 mean that
    // there is no reply.
    const Case cases[] {
        // clang-format off
        { -1, 65, false },
        { 0, 65, false },
        { 64, 65, true },
        { 65, 65, false },  // one byte more than the output report holds
        { 8, 9, true },
        { 9, 9, false },
        // clang-format on
    };

    startWithUnit();
    device->addListener (&listener);

    for (auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "reply " << c.replySize << " of output " << c.outputLength);
        // The platform hands out the report lengths when a device is opened, so they are changed
        // while it is closed and each case opens it anew.
        unit->setReportLengths (65, c.outputLength);
        unit->clearOutputs();
        device->requestOpen();
        ASSERT_TRUE (waitForState (*device, HidDeviceState::open));

        // The listener serves every case and its count keeps growing, so each case compares with
        // its own starting value.
        const int before = listener.numReports();
        listener.setReplier ([&c] (const uint8*, int, uint8* reply) {
            // Byte i holds i + 1, which makes the last byte equal the reply size. A size of -1 is
            // raised to 0, so nothing is filled in.
            for (int i = 0; i < jmax (0, c.replySize); ++i)
                reply[i] = (uint8) (i + 1);

            return c.replySize;
        });

        unit->pushReport();
        ASSERT_TRUE (pumpUntil ([&] { return listener.numReports() > before; }));
        pumpFor (30);

        const auto outputs = unit->getOutputs();

        if (c.written)
        {
            ASSERT_EQ (outputs.size(), 1u);
            ASSERT_EQ ((int) outputs[0].bytes.size(), c.replySize + 1);
            // For a reply of 64 the unit sees 65 bytes: 0, then 1, up to 64. A missing id or a
            // shifted payload would break one of these three checks.
            EXPECT_EQ (outputs[0].bytes[0], 0);
            EXPECT_EQ (outputs[0].bytes[1], 1);
            EXPECT_EQ (outputs[0].bytes.back(), (uint8) c.replySize);
        }
        else
        {
            EXPECT_TRUE (outputs.empty());
        }

        // A refused reply must not keep a slot any more than a completed write does.
        EXPECT_EQ (slotsInUse (*manager), 0);
        listener.setReplier (nullptr);
        device->requestClose();
        ASSERT_TRUE (waitForState (*device, HidDeviceState::closed));
    }
}

TEST_F (HidManagerIo, SimulatedUnitAdoptsARepliedControlAndReportsItBack)
{
    startWithUnit();
    unit->setFirmware (0x12);
    unit->setFlags (HidVirtualUnit::limitedEditionFlag);
    unit->setReportPeriodMs (5);

    // The reply starts as a copy of the payload, so what the unit already reports, such as its
    // limited edition flag, is sent back unchanged. Only the marker, one control and the engage
    // bit differ.
    listener.setReplier ([] (const uint8* payload, int length, uint8* reply) {
        std::memcpy (reply, payload, (size_t) length);
        reply[0] = HidVirtualUnit::replyMarker;
        reply[HidVirtualUnit::controlsOffset] = 42;
        reply[HidVirtualUnit::flagsOffset] |= HidVirtualUnit::engageFlag;
        return length;
    });

    openWith (*device, listener);
    ASSERT_TRUE (pumpUntil ([&] { return unit->getControl (0) == 42; }));
    EXPECT_EQ (unit->getFlags(), HidVirtualUnit::limitedEditionFlag | HidVirtualUnit::engageFlag);

    listener.setReplier (nullptr);
    const int seen = listener.numReports();
    // Waits for two more reports. The first may have been under way since before the control was
    // adopted; the second was built afterwards.
    ASSERT_TRUE (pumpUntil ([&] { return listener.numReports() > seen + 1; }));
    const auto last = listener.getReports().back();
    EXPECT_EQ (last[HidVirtualUnit::controlsOffset], 42);
    EXPECT_EQ (last[HidVirtualUnit::firmwareOffset], 0x12);
}

// A reply the unit never got is told at once, so it can go again; the device
// stays open. A reply that is written is not.
TEST_F (HidManagerIo, AFailedReplyIsToldToTheListenersAndTheDeviceStaysOpen)
{
    startWithUnit();
    listener.setReplier ([] (const uint8* payload, int length, uint8* reply) {
        std::memcpy (reply, payload, (size_t) length);
        reply[0] = HidVirtualUnit::replyMarker;
        return length;
    });
    // Set before the device opens, so the first reply is certain to meet the failure.
    unit->setWriteMode (HidVirtualUnit::WriteMode::fail);
    openWith (*device, listener);

    unit->pushReport();
    ASSERT_TRUE (pumpUntil ([&] { return listener.numWriteFailures() == 1; }));
    EXPECT_EQ (device->getState(), HidDeviceState::open);

    unit->setWriteMode (HidVirtualUnit::WriteMode::adopt);
    unit->pushReport();
    ASSERT_TRUE (unit->waitForOutputs (1, 1000));
    // Once the slot is free the second write has completed, so a failure notice for it would
    // already be counted below.
    ASSERT_TRUE (pumpUntil ([&] { return slotsInUse (*manager) == 0; }));
    EXPECT_EQ (listener.numWriteFailures(), 1);
}

TEST_F (HidManagerIo, AnOpenRequestThatOvertakesACloseReplacesTheHandle)
{
    startWithUnit();
    openWith (*device, listener);

    {
        // Hold the lock so that no pass runs between the two requests.
        const ScopedLock sl (manager->getDeviceLock());
        device->requestClose();
        device->requestOpen();
    }

    // Two opens together with the open state mean that the pending request was served with a new
    // handle. The single open handle checked next shows that the old one was closed.
    ASSERT_TRUE (pumpUntil ([&] { return unit->getNumOpens() == 2 && device->getState() == HidDeviceState::open; }));
    EXPECT_EQ (unit->getNumOpenHandles(), 1);
    // The listener hears true twice with no false in between, because the close request was
    // overwritten before a pass could serve it.
    EXPECT_EQ (listener.connections(), (std::vector<bool> { true, true }));
}

TEST_F (HidManagerIo, AUnitHeldElsewhereIsRetriedUntilTheRequestIsWithdrawn)
{
    startWithUnit();
    unit->setRefuseOpen (true);
    device->addListener (&listener);
    device->requestOpen();
    pumpFor (100);
    // A refused open is not a failure: the request stays pending, no notice goes out, and the
    // device opens once the unit allows it.
    EXPECT_EQ (device->getState(), HidDeviceState::openRequested);
    EXPECT_TRUE (listener.connections().empty());

    unit->setRefuseOpen (false);
    ASSERT_TRUE (waitForState (*device, HidDeviceState::open));

    device->requestClose();
    ASSERT_TRUE (waitForState (*device, HidDeviceState::closed));

    unit->setRefuseOpen (true);
    device->requestOpen();
    pumpFor (50);
    // Withdrawing a request that was never served must still end in closed, although there is no
    // handle to close.
    device->requestClose();
    ASSERT_TRUE (waitForState (*device, HidDeviceState::closed));
    // Refused attempts are not counted, so the single open is the one from the middle of the test.
    EXPECT_EQ (unit->getNumOpens(), 1);
}

TEST_F (HidManagerIo, AWriteInFlightWhenTheDeviceClosesFreesItsSlotOnCompletion)
{
    startWithUnit();
    unit->setWriteMode (HidVirtualUnit::WriteMode::stall);
    listener.setReplier ([] (const uint8*, int, uint8* reply) { reply[0] = 6; return 64; });
    openWith (*device, listener);

    // The replies stall but reading goes on, so three reports lead to three writes held at the
    // same time.
    for (int i = 0; i < 3; ++i)
        unit->pushReport();

    ASSERT_TRUE (pumpUntil ([&] { return unit->getNumWritesInFlight() == 3; }));
    EXPECT_EQ (slotsInUse (*manager), 3) << "each write in flight keeps its own slot";

    device->requestClose();
    ASSERT_TRUE (waitForState (*device, HidDeviceState::closed));
    // The slots are awaited separately from the state, since a slot is freed by its write's
    // completion and not by the close itself.
    ASSERT_TRUE (pumpUntil ([&] { return slotsInUse (*manager) == 0; }));
    EXPECT_EQ (unit->getNumWritesInFlight(), 0);
}

// A failing device must not stay "open" with a dead handle: its listeners hear
// false, and it can be opened again once the unit is back.
TEST_F (HidManagerIo, AFailedDeviceIsClosedAndCanBeReopened)
{
    struct Case
    {
        const char* name;
        std::function<void (HidVirtualBus&, HidVirtualUnit&)> failure;
    };

    // The first unit disappears after its second report, with a period of 5 ms to get there. The
    // second is back under the same path at once, so no gap is left for a rescan to see, yet the
    // open handle is dead.
    const Case cases[] {
        { "vanishes mid-read", [] (HidVirtualBus&, HidVirtualUnit& u) { u.setVanishAfterReports (2); u.setReportPeriodMs (5); } },
        { "replugged before the rescan", [] (HidVirtualBus& b, HidVirtualUnit& u) { b.detach (u); b.reattach (u); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own bus and manager, so one failure cannot affect the next.
        HidVirtualBus caseBus;
        auto caseUnit = caseBus.attachUnit ("u:1");
        caseUnit->setReportPeriodMs (0);
        HidManager caseManager ("KVQHidThread", caseBus.createPlatform());
        caseManager.start (vid, pid);
        auto caseDevice = caseManager.findDevice ("u:1");
        HidTestListener caseListener;
        openWith (*caseDevice, caseListener);

        c.failure (caseBus, *caseUnit);
        ASSERT_TRUE (waitForState (*caseDevice, HidDeviceState::closed));
        EXPECT_EQ (caseListener.connections(), (std::vector<bool> { true, false }));
        EXPECT_EQ (caseUnit->getNumOpenHandles(), 0);

        // The unit that vanished has to be plugged in again, while the replugged one is already
        // attached.
        if (! caseUnit->isAttached())
            caseBus.reattach (*caseUnit);

        caseUnit->setReportPeriodMs (5);
        caseDevice->requestOpen();
        ASSERT_TRUE (waitForState (*caseDevice, HidDeviceState::open));
        // A new report proves that the reopened handle really reads, which the open state alone
        // would not show.
        const int seen = caseListener.numReports();
        EXPECT_TRUE (pumpUntil ([&] { return caseListener.numReports() > seen; }));
        // The listener was declared after the manager and is destroyed before it, so it has to
        // come off here.
        caseDevice->removeListener (&caseListener);
    }
}

// The record of a device removed while its read is pending must outlive the
// cancelled read's completion (AddressSanitizer watches this one).
TEST_F (HidManagerIo, ACancelledReadCompletesSafelyAfterItsDeviceWasRemoved)
{
    startWithUnit();
    openWith (*device, listener);
    ASSERT_TRUE (unit->hasPendingRead());

    device = nullptr; // only the manager holds the record now

    manager->deviceRemoved ("u:1");
    // No wait comes before this: the listener is told within deviceRemoved(). The handle is closed
    // later, which is why that is polled for below.
    EXPECT_EQ (listener.connections(), (std::vector<bool> { true, false }));
    EXPECT_EQ (manager->getNumDevices(), 0);

    ASSERT_TRUE (pumpUntil ([&] { return unit->getNumOpenHandles() == 0; }));
    // Gives the completion of the cancelled read time to run, so a second notice would be seen.
    pumpFor (50);
    EXPECT_EQ (listener.connections().size(), 2u) << "a removed device is not told again";

    // Reports keep coming from the unit; none reaches the removed device's listener.
    unit->pushReport();
    pumpFor (30);
    EXPECT_EQ (listener.numReports(), 0);
}

TEST_F (HidManagerIo, StoppingClosesEveryDeviceAndEndsTheThread)
{
    // Attached before the manager starts, so that both units are found.
    auto second = bus.attachUnit ("u:2");
    startWithUnit();
    auto secondDevice = manager->findDevice ("u:2");
    HidTestListener secondListener;

    unit->setWriteMode (HidVirtualUnit::WriteMode::stall);
    listener.setReplier ([] (const uint8*, int, uint8* reply) { reply[0] = 6; return 64; });
    openWith (*device, listener);
    openWith (*secondDevice, secondListener);
    unit->pushReport();
    ASSERT_TRUE (pumpUntil ([&] { return unit->getNumWritesInFlight() == 1; }));

    manager->stop();
    // From here on nothing is polled: stop() returns after the thread has ended, so notices,
    // states, handles and slots must already be final.
    EXPECT_FALSE (manager->isThreadRunning());

    EXPECT_EQ (listener.connections(), (std::vector<bool> { true, false }));
    EXPECT_EQ (secondListener.connections(), (std::vector<bool> { true, false }));
    EXPECT_EQ (device->getState(), HidDeviceState::closed);
    EXPECT_EQ (unit->getNumOpenHandles() + second->getNumOpenHandles(), 0);
    EXPECT_EQ (slotsInUse (*manager), 0) << "the cancelled write completed before the thread ended";
    secondDevice->removeListener (&secondListener);
}

// Stopping wakes the I/O thread instead of waiting out its pass: best of five
// managers, each with an open unit and a reply write held by the unit.
TEST_F (HidManagerIo, StoppingIsPrompt)
{
    auto heldUnit = bus.attachUnit ("u:1");
    heldUnit->setReportPeriodMs (0);
    heldUnit->setWriteMode (HidVirtualUnit::WriteMode::stall);
    // Starts far above the limit, so the loop runs at least once and ends with the first round
    // under 100 ms.
    double best = 1.0e9;

    for (int round = 0; round < 5 && best >= 100.0; ++round)
    {
        HidManager roundManager ("KVQHidThread", bus.createPlatform());
        ASSERT_TRUE (roundManager.start (vid, pid));
        auto roundDevice = roundManager.findDevice ("u:1");
        HidTestListener roundListener;
        roundListener.setReplier ([] (const uint8*, int, uint8* reply) { reply[0] = 6; return 64; });
        openWith (*roundDevice, roundListener);
        heldUnit->pushReport();
        // The unit is shared by all rounds. Exactly one write in flight therefore also means that
        // the previous stop() got rid of its own.
        ASSERT_TRUE (pumpUntil ([&] { return heldUnit->getNumWritesInFlight() == 1; }));

        const auto t0 = Time::getMillisecondCounterHiRes();
        roundManager.stop();
        best = jmin (best, Time::getMillisecondCounterHiRes() - t0);
        roundDevice->removeListener (&roundListener);
    }

    EXPECT_LT (best, 100.0);
}

// A unit that stops taking replies: the kernel would hold its writes for seconds.
// It fails as gone once a write is older than the time limit, while another unit
// goes on being answered and the device lock stays free for the message thread.
TEST_F (HidManagerIo, AUnitThatStopsTakingRepliesFailsWhileOthersGoOn)
{
    auto other = bus.attachUnit ("u:2");
    startWithUnit();
    manager->setWriteTimeoutMs (300);
    auto otherDevice = manager->findDevice ("u:2");
    HidTestListener otherListener;
    const ListenerGuard guard { *otherDevice, otherListener };
    const auto replier = [] (const uint8*, int, uint8* reply) { reply[0] = 6; return 64; };
    listener.setReplier (replier);
    otherListener.setReplier (replier);

    unit->setReportPeriodMs (5);
    other->setReportPeriodMs (5);
    unit->setWriteMode (HidVirtualUnit::WriteMode::stall);
    openWith (*device, listener);
    openWith (*otherDevice, otherListener);

    ASSERT_TRUE (pumpUntil ([&] { return unit->getNumWritesInFlight() > 0; }));
    // Taken while a write is already held. At a period of 5 ms, five more replies need about 25
    // ms, well inside the 300 ms limit, so they show service during the hold and not after it.
    const int otherRepliesBefore = other->getNumOutputs();
    EXPECT_TRUE (pumpUntil ([&] { return other->getNumOutputs() >= otherRepliesBefore + 5; }))
        << "the other unit stopped being answered while one unit held its writes";

    EXPECT_TRUE (lockIsFree (*manager)) << "the device lock stayed held while a unit held its write";

    ASSERT_TRUE (waitForState (*device, HidDeviceState::closed, 3000)) << "a held write never failed its device";
    EXPECT_EQ (listener.connections(), (std::vector<bool> { true, false }));
    EXPECT_TRUE (pumpUntil ([&] { return unit->getNumWritesInFlight() == 0; })) << "the held writes were not cancelled";

    EXPECT_EQ (otherDevice->getState(), HidDeviceState::open);
    EXPECT_EQ (otherListener.connections(), (std::vector<bool> { true }));
    // Counted afresh, to show that the second unit is still answered after the first has failed.
    const int otherRepliesAfter = other->getNumOutputs();
    EXPECT_TRUE (pumpUntil ([&] { return other->getNumOutputs() > otherRepliesAfter; }));
}

// A listener that claims the device again on hearing false (as a unit table
// does when a unit drops out) must not see its request overwritten by "closed".
TEST_F (HidManagerIo, ARequestWrittenOnTheFailureNoticeStands)
{
    struct Reclaimer : HidTestListener
    {
        HidDevice* device = nullptr;

        void connectionStateChanged (bool connected) override
        {
            HidTestListener::connectionStateChanged (connected);
            // The base class has already recorded the event, so a size of 2 means true, then
            // false: the first failure. Later notices make the list longer and cause no further
            // request.
            if (! connected && getEvents().size() == 2)
                device->requestOpen();
        }
    };

    startWithUnit();
    Reclaimer reclaimer;
    // Must be set before the device opens, as the callback uses the pointer unchecked. The
    // fixture's own reference keeps the record alive.
    reclaimer.device = device.get();
    const ListenerGuard guard { *device, reclaimer };
    openWith (*device, reclaimer);

    // Unplugged and back under the same path: the open handle goes dead.
    bus.detach (*unit);
    bus.reattach (*unit);

    ASSERT_TRUE (pumpUntil ([&] { return reclaimer.connections().size() >= 3; }))
        << "the device was not opened again; state " << (int) device->getState();
    EXPECT_EQ (reclaimer.connections(), (std::vector<bool> { true, false, true }));
    EXPECT_EQ (device->getState(), HidDeviceState::open);
    // One open from the test and one from the request made inside the callback.
    EXPECT_EQ (unit->getNumOpens(), 2);
}
