#include "support/HidTestListener.h"

using namespace juce;

namespace
{
StringArray devicePaths (HidManager& manager)
{
    const ScopedLock sl (manager.getDeviceLock());
    StringArray paths;

    for (auto* device : manager.getDevices())
        paths.add (device->getPath());

    return paths;
}
}

using HidDeviceDiscovery = HidManagerFixture;

// Each case plugs units in before the start, then changes the bus after the first
// notice has settled, and checks the records and the notices that followed.
TEST_F (HidDeviceDiscovery, RescanTable)
{
    struct Case
    {
        const char* name;
        std::function<void (HidVirtualBus&)> beforeStart;
        std::function<void (HidVirtualBus&)> afterStart;
        StringArray expectedPaths;
        int expectedNotifications;
    };

    HidVirtualUnit::Ptr keep;

    const std::vector<Case> cases {
        { "no unit", [] (HidVirtualBus&) {}, nullptr, {}, 0 },
        { "two units, one notice",
          [] (HidVirtualBus& b) { b.attachUnit ("u:1"); b.attachUnit ("u:2"); },
          nullptr,
          { "u:1", "u:2" },
          1 },
        { "another device's change",
          [] (HidVirtualBus& b) { b.attachUnit ("u:1"); },
          [] (HidVirtualBus& b) { b.attachUnit ("other", 0x1234, 0x0001); b.notifyUnrelatedChange(); },
          { "u:1" },
          1 },
        { "replug under the same path before the rescan",
          [&keep] (HidVirtualBus& b) { keep = b.attachUnit ("u:1"); },
          [&keep] (HidVirtualBus& b) { b.detach (*keep); b.reattach (*keep); },
          { "u:1" },
          1 },
        { "a path reported twice",
          [] (HidVirtualBus& b) { b.attachUnit ("u:1"); b.attachUnit ("u:1"); },
          nullptr,
          { "u:1" },
          1 },
        { "a burst of arrivals",
          [] (HidVirtualBus& b) { b.attachUnit ("u:1"); },
          [] (HidVirtualBus& b) {
              // Back to back, so a loaded machine cannot stretch the gaps past the debounce.
              for (auto path : { "u:2", "u:3", "u:4" })
                  b.attachUnit (path);
          },
          { "u:1", "u:2", "u:3", "u:4" },
          2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HidVirtualBus caseBus;
        manager = std::make_unique<HidManager> ("KVQHidThread", caseBus.createPlatform());
        notifications = 0;
        manager->onDeviceListChanged = [this] { ++notifications; };

        c.beforeStart (caseBus);
        pumpFor (20); // the attach notices reach a manager that does not exist yet
        const auto started = Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (manager->start (vid, pid));

        // The first scan reports synchronously, in enumeration order.
        auto firstRecords = devicePaths (*manager);
        if (! c.expectedPaths.isEmpty())
            pumpUntil ([this] { return notifications >= 1; }, 2000);
        pumpFor (250); // and no further notice follows
        EXPECT_EQ (notifications, c.expectedPaths.isEmpty() ? 0 : 1);

        if (! c.expectedPaths.isEmpty())
        {
            EXPECT_GE (Time::getMillisecondCounterHiRes() - started, 100.0);
        }

        if (c.afterStart != nullptr)
        {
            const auto recordsBefore = manager->getDevice (0);
            c.afterStart (caseBus);
            pumpUntil ([&] { return notifications >= c.expectedNotifications; }, 2000);
            pumpFor (250); // and no further notice follows

            if (recordsBefore != nullptr && c.expectedPaths[0] == recordsBefore->getPath())
            {
                EXPECT_EQ (manager->getDevice (0), recordsBefore) << "an unchanged unit keeps its record";
            }
        }
        else
        {
            EXPECT_EQ (firstRecords, c.expectedPaths);
        }

        EXPECT_EQ (devicePaths (*manager), c.expectedPaths);
        EXPECT_EQ (notifications, c.expectedNotifications);
        manager.reset();
        keep.reset();
    }
}

TEST_F (HidDeviceDiscovery, RemovalTellsListenersAtOnceAndTheOwnerAfterTheDebounce)
{
    auto unit = bus.attachUnit ("u:1");
    bus.attachUnit ("u:2");
    startManager();
    pumpUntil ([this] { return notifications == 1; });

    // Notes what the owner had heard when the listener was told false.
    struct OrderListener : HidTestListener
    {
        const int* ownerNotices = nullptr;
        int ownerNoticesAtFalse = -1;

        void connectionStateChanged (bool connected) override
        {
            HidTestListener::connectionStateChanged (connected);
            if (! connected)
                ownerNoticesAtFalse = *ownerNotices;
        }
    };

    OrderListener listener;
    listener.ownerNotices = &notifications;
    auto device = manager->findDevice ("u:1");
    ASSERT_NE (device, nullptr);
    device->addListener (&listener);

    bus.detach (*unit);
    ASSERT_TRUE (pumpUntil ([this] { return notifications == 2; }));

    // The order, not a measured gap: the owner's notice comes from a timer
    // restarted at the removal, and a loaded timer thread can fire it early.
    const auto events = listener.getEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_FALSE (events[0].connected);
    EXPECT_EQ (events[0].thread, "message");
    EXPECT_EQ (listener.ownerNoticesAtFalse, 1) << "the owner heard of the removal before the listeners";

    EXPECT_TRUE (device->isRemoved());
    EXPECT_EQ (devicePaths (*manager), StringArray ("u:2"));
    device->removeListener (&listener);
}

TEST_F (HidDeviceDiscovery, StartsOnlyOnce)
{
    startManager();
    EXPECT_FALSE (manager->start (vid, pid));
}
