/*
 * Records HID device callbacks and sets up a manager on a virtual bus to produce them. A test
 * calls startManager(), opens a device through openWith(), and pumps until the state or record it
 * expects appears. Callbacks may arrive on another thread, so the listener stores them under a
 * mutex and hands out copies.
 */
#pragma once

#include "library/hid/HidManager.h"
#include "support/hid/HidVirtualBus.h"

#include "support/TestPrinters.h"
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <vector>

/** Records what a device tells its listeners, with the thread and time of each
    call; optionally answers reports. */
struct HidTestListener : juce::HidDevice::Listener
{
    struct Event
    {
        bool connected;
        /* Taken from the same clock as the fixture's notificationTimes, so the two can be
           compared. */
        double timeMs;
        juce::String thread;
    };

    /** Writes a reply into the buffer and returns its size (or -1 / 0 for none). */
    using Replier = std::function<int (const juce::uint8* payload, int length, juce::uint8* reply)>;

    void setReplier (Replier r)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        replier = std::move (r);
    }

    void reportReceived (const juce::uint8* payload, int length, juce::uint8** reply, int* replySize) override
    {
        /* Held while the replier runs too, so a replier must not call numReports(), getReports()
           or setReplier() on this listener: the mutex is not recursive and the thread would block
           itself. */
        const std::lock_guard<std::mutex> lock (mutex);
        /* The bytes are copied, so the record does not depend on the caller's buffer after the
           call. */
        reports.emplace_back (payload, payload + length);
        reportThreads.add (threadName());

        /* The replier fills the buffer the caller supplied. Without a replier the reply size stays
           as the caller set it. */
        if (replier)
            *replySize = replier (payload, length, *reply);
    }

    void writeFailed() override { ++writeFailures; }

    int numWriteFailures() const { return writeFailures.load(); }

    void connectionStateChanged (bool connected) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        events.push_back ({ connected, juce::Time::getMillisecondCounterHiRes(), threadName() });
    }

    int numReports() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return (int) reports.size();
    }

    std::vector<std::vector<juce::uint8>> getReports() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return reports;
    }

    std::vector<Event> getEvents() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return events;
    }

    std::vector<bool> connections() const
    {
        std::vector<bool> result;
        /* Walks the copy from getEvents(), which does the locking; taking the mutex here as well
           would lock it twice. */
        for (auto& e : getEvents())
            result.push_back (e.connected);
        return result;
    }

    static juce::String threadName()
    {
        auto* thread = juce::Thread::getCurrentThread();
        /* JUCE knows only threads started through juce::Thread, so any other thread, such as a
           plain std::thread, is also recorded as "message". */
        return thread != nullptr ? thread->getThreadName() : juce::String ("message");
    }

    std::atomic<int> writeFailures { 0 };
    /* Guards the replier, reports, reportThreads and events. reportThreads has no locking getter,
       so a test reading it directly must take the mutex or know that no callback can run. */
    mutable std::mutex mutex;
    Replier replier;
    std::vector<std::vector<juce::uint8>> reports;
    juce::StringArray reportThreads;
    std::vector<Event> events;
};

/** A manager on a fresh virtual bus, named as the product names its HID thread. */
struct HidManagerFixture : ::testing::Test
{
    static constexpr juce::uint16 vid = KVQ_UNIT_VENDOR_ID, pid = KVQ_UNIT_PRODUCT_ID;

    /* Declared before the manager, so it is destroyed after it and the manager's platform does not
       lose its bus first. */
    juce::HidVirtualBus bus;
    std::unique_ptr<juce::HidManager> manager;
    int notifications = 0;
    std::vector<double> notificationTimes;

    /* Ends the manager while the counters its callback writes to through this still exist. */
    void TearDown() override { manager.reset(); }

    void startManager()
    {
        manager = std::make_unique<juce::HidManager> ("KVQHidThread", bus.createPlatform());
        /* Set before start(), so that a change reported during the start is already counted. */
        manager->onDeviceListChanged = [this] {
            ++notifications;
            notificationTimes.push_back (juce::Time::getMillisecondCounterHiRes());
        };
        /* A failed ASSERT leaves only this helper, not the test that called it; such a test goes
           on unless it checks HasFatalFailure(). */
        ASSERT_TRUE (manager->start (vid, pid));
    }

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 1000)
    {
        return juce::HidVirtualBus::waitUntil (condition, timeoutMs);
    }

    static void pumpFor (int ms)
    {
        /* The condition is never met, so the pump runs for the whole time given. */
        pumpUntil ([] { return false; }, ms);
    }

    static bool waitForState (juce::HidDevice& device, juce::HidDeviceState state, int timeoutMs = 1000)
    {
        return pumpUntil ([&] { return device.getState() == state; }, timeoutMs);
    }

    /** True once this thread could take the manager's device lock (bounded wait). */
    static bool lockIsFree (juce::HidManager& m, int timeoutMs = 2000)
    {
        return pumpUntil ([&] {
            /* Trying instead of entering turns a lock that is never released into a false result
               rather than a hang. It is given back at once, so true says only that it was free at
               that moment. */
            if (! m.getDeviceLock().tryEnter())
                return false;

            m.getDeviceLock().exit();
            return true;
        },
                          timeoutMs);
    }

    /** Opens the device with a listener attached; fails the test if it does not open. */
    void openWith (juce::HidDevice& device, HidTestListener& listener)
    {
        /* Attached before the open request, so the connection change it causes is recorded. The
           listener stays attached afterwards, and the caller has to keep it alive for as long as
           the device may call it. */
        device.addListener (&listener);
        device.requestOpen();
        ASSERT_TRUE (waitForState (device, juce::HidDeviceState::open));
    }
};
