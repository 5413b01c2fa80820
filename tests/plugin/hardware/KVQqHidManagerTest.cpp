/*
 * Drives the process-wide unit manager against simulated units on a virtual bus. A test usually
 * attaches units first, then calls acquire(), and waits until the manager's own work has brought a
 * device to the wanted state. Serial queries take one unit at a time, with the manager as the
 * device's listener, and time out on a clock that moves only when a test advances it. Claims and
 * releases then take a unit from closed through openRequested to open and back.
 */
#include "plugin/hardware/KVQqHidManager.h"
#include "support/FakeClock.h"
#include "support/HidTestListener.h"

using namespace juce;

namespace
{
// The process-wide manager on a fresh virtual bus, held by the test as a
// processor holds it.
struct KVQqHidManagerTest : ::testing::Test
{
    // TearDown() runs before these members are destroyed, so the test's reference is given back
    // while the clock and the bus still exist.
    FakeUnitClock clock;
    HidVirtualBus bus;
    KVQqHidManager* manager = nullptr;

    void TearDown() override { release(); }

    // Each call needs a release() before the next one, or the pointer is overwritten with its
    // reference still counted.
    void acquire()
    {
        manager = KVQqHidManager::getInstanceWithReference();
        ASSERT_NE (manager, nullptr);
    }
    void release()
    {
        // The member is cleared first, so TearDown() does nothing after a test that has already
        // released by hand.
        if (auto* m = std::exchange (manager, nullptr)) m->releaseReference();
    }

    HidVirtualUnit::Ptr attach (uint32 serial)
    {
        auto unit = bus.attachUnit();
        unit->setSerialNumber (serial);
        return unit;
    }

    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return HidVirtualBus::waitUntil (condition, timeoutMs);
    }

    HidDevice::Ptr deviceOf (const HidVirtualUnit& unit) { return manager->findDevice (unit.getPath()); }

    bool serialKnown (const HidVirtualUnit& unit)
    {
        auto d = deviceOf (unit);
        // A negative serial means unknown. The closed state is required too, so that a test goes
        // on only when the unit can be claimed.
        return d != nullptr && d->getSerialNumber() >= 0 && d->getState() == HidDeviceState::closed;
    }

    bool isBeingQueried (const HidVirtualUnit& unit)
    {
        auto d = deviceOf (unit);
        // The manager listens to a device while it queries it, so its presence among the listeners
        // marks a running query.
        return d != nullptr && d->hasListener (manager);
    }
};

struct ListCounter : KVQqHidManager::ConnectionListListener
{
    std::function<void()> onChange;
    int calls = 0;
    void connectionListChanged() override
    {
        ++calls;
        if (onChange) onChange();
    }
};
} // namespace

TEST_F (KVQqHidManagerTest, LearnsEachSerialOneUnitAtATimeAndListsThemInOrder)
{
    // The largest 32-bit serial: held in an int64 it stays 4294967295, while a 32-bit signed value
    // would turn it into -1, which reads as unknown.
    auto first = attach (0xffffffff);
    auto second = attach (42);
    acquire();

    ASSERT_TRUE (waitFor ([&] { return isBeingQueried (*first) || serialKnown (*first); }));
    EXPECT_FALSE (isBeingQueried (*second)) << "two queries at once";
    ASSERT_TRUE (waitFor ([&] { return serialKnown (*first) && serialKnown (*second); }));

    const auto list = manager->getConnectionList();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].serialNumber, (int64) 4294967295LL) << "FF FF FF FF is a serial, not 'unknown'";
    EXPECT_EQ (list[1].serialNumber, (int64) 42);
    EXPECT_EQ (list[0].status, KVQqHidManager::ConnectionInfo::idle);
    EXPECT_EQ (list[0].owner, nullptr);
    EXPECT_EQ (manager->getNumFreeUnits(), 2);
    EXPECT_EQ (first->getNumOutputs(), 0) << "a serial query answers nothing";
}

TEST_F (KVQqHidManagerTest, AUnitThatNeverAnswersOrOpensIsLetGoSoTheNextIsQueried)
{
    struct Case
    {
        const char* label;
        bool refuseOpen;
    };

    for (auto c : { Case { "refuses to open", true }, Case { "never reports", false } })
    {
        auto bad = attach (7);
        // A refusing unit never opens, and a report period of 0 keeps the other one silent, so in
        // both cases only the timeout can end the query.
        if (c.refuseOpen)
            bad->setRefuseOpen (true);
        else
            bad->setReportPeriodMs (0);
        auto good = attach (8);
        acquire();

        ASSERT_TRUE (waitFor ([&] { return isBeingQueried (*bad); })) << c.label;
        // One millisecond short of the limit, repeated checks must leave the query alone. The
        // single millisecond added below reaches the limit exactly, and that already counts as
        // timed out.
        clock.advance (KVQqHidManager::serialQueryTimeoutMs - 1);
        for (int i = 0; i < 5; ++i)
            manager->checkSerialQuery();
        EXPECT_TRUE (isBeingQueried (*bad)) << c.label << ": dropped early";

        clock.advance (1);
        EXPECT_TRUE (waitFor ([&] { return serialKnown (*good); })) << c.label;
        EXPECT_LT (deviceOf (*bad)->getSerialNumber(), 0);

        // Queued again behind the others, not given up.
        EXPECT_TRUE (waitFor ([&] { return isBeingQueried (*bad); })) << c.label;
        HidTestListener listener;
        EXPECT_FALSE (manager->claimUnit (-1, &listener)) << c.label << ": -1 matched a unit of unknown serial";

        // The manager goes before its units, so the next case starts with a new instance and an
        // empty bus.
        release();
        bus.detach (*bad);
        bus.detach (*good);
    }
}

TEST_F (KVQqHidManagerTest, ClaimingTheSingleFreeUnitNeedsItsSerial)
{
    auto silent = attach (5);
    silent->setReportPeriodMs (0);
    acquire();
    ASSERT_TRUE (waitFor ([&] { return isBeingQueried (*silent); }));

    // Plugged in while the other's query runs: free, closed, serial unknown.
    auto waiting = attach (6);
    ASSERT_TRUE (waitFor ([&] { return manager->getConnectionList().size() == 2; }));

    HidTestListener listener;
    // An arbitrary start value, which shows that a refused claim leaves the output untouched.
    int64 serial = 123;
    EXPECT_FALSE (manager->claimSingleFreeUnit (&listener, serial)) << "claimed with an unknown serial";
    EXPECT_EQ (serial, 123);
    EXPECT_EQ (deviceOf (*waiting)->getState(), HidDeviceState::closed);

    // Once its serial is known the claim gives it and opens the unit for the listener.
    clock.advance (KVQqHidManager::serialQueryTimeoutMs);
    // The timeout passes the query to the waiting unit and then back to the silent one. Claiming
    // while the silent unit is busy again leaves the other as the only free one.
    ASSERT_TRUE (waitFor ([&] { return serialKnown (*waiting) && isBeingQueried (*silent); }));
    ASSERT_TRUE (manager->claimSingleFreeUnit (&listener, serial));
    EXPECT_EQ (serial, 6);
    EXPECT_TRUE (waitFor ([&] { return listener.numReports() > 0; }));
    manager->releaseUnit (&listener);
}

TEST_F (KVQqHidManagerTest, AReleaseBeforeTheOpenLeavesTheUnitClosedAndClaimable)
{
    auto unit = attach (11);
    acquire();
    ASSERT_TRUE (waitFor ([&] { return serialKnown (*unit); }));

    unit->setRefuseOpen (true);
    HidTestListener first, second;
    ASSERT_TRUE (manager->claimUnit (11, &first));
    EXPECT_EQ (deviceOf (*unit)->getState(), HidDeviceState::openRequested);

    // The release must come before opening is allowed again. The other way round, the unit could
    // open first and the pending request would go untested.
    manager->releaseUnit (&first);
    unit->setRefuseOpen (false);
    ASSERT_TRUE (waitFor ([&] { return deviceOf (*unit)->getState() == HidDeviceState::closed; }))
        << "the open request stood and the unit opened with no owner";

    ASSERT_TRUE (manager->claimUnit (11, &second));
    EXPECT_TRUE (waitFor ([&] { return second.numReports() > 0; }));
    EXPECT_EQ (first.numReports(), 0);
    manager->releaseUnit (&second);
}

TEST_F (KVQqHidManagerTest, AClaimUnhooksAPreviousOwnerAndAReleaseUnhooksItsListenerEverywhere)
{
    auto a = attach (21);
    auto b = attach (22);
    acquire();
    ASSERT_TRUE (waitFor ([&] { return serialKnown (*a) && serialKnown (*b); }));

    // An owner whose unit closed under it (a failed read, no rescan) still listens.
    HidTestListener stale, fresh;
    ASSERT_TRUE (manager->claimUnit (21, &stale));
    ASSERT_TRUE (waitFor ([&] { return deviceOf (*a)->getState() == HidDeviceState::open; }));
    deviceOf (*a)->requestClose();
    ASSERT_TRUE (waitFor ([&] { return deviceOf (*a)->getState() == HidDeviceState::closed; }));
    ASSERT_TRUE (deviceOf (*a)->hasListener (&stale));

    ASSERT_TRUE (manager->claimUnit (21, &fresh));
    EXPECT_FALSE (deviceOf (*a)->hasListener (&stale)) << "its processor deletes it; the next report would call freed memory";

    // This hooks the listener to a unit it never claimed, so the release has to search beyond the
    // unit it owns.
    deviceOf (*b)->addListener (&fresh);
    manager->releaseUnit (&fresh);
    EXPECT_FALSE (deviceOf (*a)->hasListener (&fresh));
    EXPECT_FALSE (deviceOf (*b)->hasListener (&fresh));
    EXPECT_EQ (fresh.connections().back(), false);
}

TEST_F (KVQqHidManagerTest, ListListenersHearOncePerBurstAndMayRemoveEachOtherMidWalk)
{
    auto unit = attach (31);
    acquire();
    ASSERT_TRUE (waitFor ([&] { return serialKnown (*unit); }));
    // Delivers what is left from the serial query, so that the counts below start with no change
    // pending.
    manager->deliverListChange();

    ListCounter first, second;
    // The first listener is added first and so is called first, which lets it remove the second
    // before the walk gets there.
    first.onChange = [&] { manager->removeConnectionListListener (&second); };
    manager->addConnectionListListener (&first);
    manager->addConnectionListListener (&second);

    HidTestListener listener;
    ASSERT_TRUE (manager->claimUnit (31, &listener));
    manager->releaseUnit (&listener);
    manager->deliverListChange();

    EXPECT_EQ (first.calls, 1) << "two changes before the message loop ran";
    EXPECT_EQ (second.calls, 0) << "removed during the walk, called anyway";
    // The manager outlives this local listener, so it must be removed before the scope ends.
    manager->removeConnectionListListener (&first);
}

TEST_F (KVQqHidManagerTest, TheInstanceLivesUntilTheLastReferenceGoes)
{
    auto unit = attach (41);
    acquire();
    auto* again = KVQqHidManager::getInstanceWithReference();
    EXPECT_EQ (again, manager);
    again->releaseReference();

    EXPECT_EQ (KVQqHidManager::getInstance(), manager) << "deleted while still referenced";
    ASSERT_TRUE (waitFor ([&] { return serialKnown (*unit); }));

    // This was the last reference, so the next acquire() builds a new manager. Comparing pointers
    // would prove nothing, as the address may be reused.
    release();
    acquire();
    EXPECT_TRUE (waitFor ([&] { return serialKnown (*unit); })) << "a new instance learns the units again";
}
