/*
 * Exercises a checker that works through a queue of devices: it opens one, listens until a report
 * matches, has it closed and moves on to the next. The tests fill the queue and call startNext()
 * under the device lock, then steer the checker through byte 0 of the reports they push. One test
 * calls the listener methods directly instead, with the device's state set by hand.
 */
#include "library/hid/HidSerialNoChecker.h"
#include "support/HidTestListener.h"

using namespace juce;

using HidSerialNoCheckerTest = HidManagerFixture;

TEST_F (HidSerialNoCheckerTest, VisitsQueuedDevicesOneAfterTheOther)
{
    auto first = bus.attachUnit ("u:1");
    auto second = bus.attachUnit ("u:2");
    first->setReportPeriodMs (0);
    second->setReportPeriodMs (0);
    startManager();

    auto firstDevice = manager->findDevice ("u:1");
    auto secondDevice = manager->findDevice ("u:2");
    HidSerialNoChecker checker;

    {
        // The I/O thread works under the same lock, so it cannot act on the first request before
        // both devices are queued.
        const ScopedLock sl (manager->getDeviceLock());
        checker.getQueue().add (firstDevice.get());
        checker.getQueue().add (secondDevice.get());
        checker.startNext();
    }

    ASSERT_TRUE (waitForState (*firstDevice, HidDeviceState::open));
    EXPECT_EQ (secondDevice->getState(), HidDeviceState::closed);

    // Byte 0 with a low nibble set does not match; 0x10 does.
    first->setPayloadByte (0, 0x01);
    first->pushReport();
    // Nothing is expected to happen, so the test allows 50 ms for a wrong move to show.
    pumpFor (50);
    EXPECT_EQ (firstDevice->getState(), HidDeviceState::open);
    EXPECT_EQ (second->getNumOpens(), 0);

    first->setPayloadByte (0, 0x10);
    first->pushReport();
    ASSERT_TRUE (waitForState (*secondDevice, HidDeviceState::open));
    EXPECT_EQ (firstDevice->getState(), HidDeviceState::closed);
    // Leaving a device includes taking the checker off it; otherwise later reports from the first
    // unit would still reach the checker.
    EXPECT_FALSE (firstDevice->hasListener (&checker));

    second->pushReport();
    ASSERT_TRUE (waitForState (*secondDevice, HidDeviceState::closed));
    pumpFor (30);

    const ScopedLock sl (manager->getDeviceLock());
    EXPECT_TRUE (checker.getQueue().isEmpty());
    EXPECT_EQ (secondDevice->getNumListeners(), 0);
}

TEST_F (HidSerialNoCheckerTest, IgnoresReportsWithoutAByteZeroOrWithoutAQueue)
{
    bus.attachUnit ("u:1");
    startManager();
    auto device = manager->findDevice ("u:1");
    HidSerialNoChecker checker;
    const uint8 matching[1] { 0 };

    // Held to the end of the test, so the I/O thread cannot serve the close request before the
    // last line reads it.
    const ScopedLock sl (manager->getDeviceLock());
    device->exchangeState (HidDeviceState::open); // as if opened; the I/O thread leaves state 2 alone

    checker.reportReceived (matching, 1, nullptr, nullptr);
    EXPECT_EQ (device->getState(), HidDeviceState::open) << "a report with an empty queue closed a device";
    checker.connectionStateChanged (false);
    EXPECT_EQ (device->getState(), HidDeviceState::open) << "a notice with an empty queue requested something";

    checker.getQueue().add (device.get());
    // With a device queued but no bytes in the report, there is no byte 0 to compare, so the state
    // must not change.
    checker.reportReceived (nullptr, 0, nullptr, nullptr);
    EXPECT_EQ (device->getState(), HidDeviceState::open);

    checker.reportReceived (matching, 1, nullptr, nullptr);
    // The checker only asks for the close; carrying it out is left to the I/O thread.
    EXPECT_EQ (device->getState(), HidDeviceState::closeRequested);
}

// A queued device unplugged while another is being visited: its record must stay
// valid for the queue (AddressSanitizer watches this) and it is skipped.
TEST_F (HidSerialNoCheckerTest, AQueuedDeviceUnpluggedMidCheckIsSkipped)
{
    auto first = bus.attachUnit ("u:1");
    auto second = bus.attachUnit ("u:2");
    auto third = bus.attachUnit ("u:3");
    first->setReportPeriodMs (0);
    third->setReportPeriodMs (0);
    startManager();

    auto firstDevice = manager->findDevice ("u:1");
    auto thirdDevice = manager->findDevice ("u:3");
    HidSerialNoChecker checker;

    {
        const ScopedLock sl (manager->getDeviceLock());
        checker.getQueue().add (firstDevice.get());
        checker.getQueue().add (manager->findDevice ("u:2").get()); // only the queue keeps this one
        checker.getQueue().add (thirdDevice.get());
        checker.startNext();
    }

    ASSERT_TRUE (waitForState (*firstDevice, HidDeviceState::open));

    // Unplugged: the rescan drops the record and the I/O thread lets go of it.
    bus.detach (*second);
    ASSERT_TRUE (pumpUntil ([&] { return manager->findDevice ("u:2") == nullptr; }));
    // The record has left the manager's list by now; the pause lets the I/O thread drop its
    // reference too, so the queue holds the last one.
    pumpFor (50);

    // The match ends the first visit, and the checker must step over the unplugged entry to reach
    // the third device.
    first->setPayloadByte (0, 0x10);
    first->pushReport();
    ASSERT_TRUE (waitForState (*thirdDevice, HidDeviceState::open)) << "the check stopped at the unplugged device";
    EXPECT_EQ (second->getNumOpens(), 0);

    third->pushReport();
    ASSERT_TRUE (waitForState (*thirdDevice, HidDeviceState::closed));
    const ScopedLock sl (manager->getDeviceLock());
    EXPECT_TRUE (checker.getQueue().isEmpty());
}
