#include "support/MessagePump.h"
#include "library/params/VtHostWriteWatch.h"
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using juce::VtHostWriteWatch;

namespace
{
/** Runs every message posted before this call: messages run in the order posted. */
void runMessagesPostedSoFar()
{
    std::atomic<bool> reached { false };
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&reached] { return reached.load(); }));
}

struct Watched
{
    std::atomic<bool> pending { false };
    std::atomic<int> checks { 0 };
    int deliveries = 0;

    std::unique_ptr<VtHostWriteWatch::Watch> watch = std::make_unique<VtHostWriteWatch::Watch> (
        [this] { ++checks; return pending.load(); },
        [this] { ++deliveries; pending = false; });
};
} // namespace

TEST (HostWriteWatch, PostsADeliveryOnlyForAStoreWithSomethingToTell)
{
    Watched idle, busy;
    busy.pending = true;

    // Two looks before the message thread runs post one delivery.
    VtHostWriteWatch::lookNow();
    VtHostWriteWatch::lookNow();
    runMessagesPostedSoFar();
    EXPECT_EQ (busy.deliveries, 1);
    EXPECT_EQ (idle.deliveries, 0) << "an idle store woke the message thread";
    EXPECT_GE (idle.checks.load(), 2);

    // Delivered: the next looks find nothing.
    VtHostWriteWatch::lookNow();
    runMessagesPostedSoFar();
    EXPECT_EQ (busy.deliveries, 1);

    // The watching thread looks by itself too.
    busy.pending = true;
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&busy] { return busy.deliveries == 2; }));
}

TEST (HostWriteWatch, AGoneWatchIsNeitherCheckedNorDelivered)
{
    // A delivery posted before the watch went is dropped with it.
    auto delivered = std::make_shared<std::atomic<int>> (0);
    auto posted = std::make_unique<VtHostWriteWatch::Watch> ([] { return true; }, [delivered] { ++*delivered; });
    VtHostWriteWatch::lookNow();
    posted.reset();
    runMessagesPostedSoFar();
    EXPECT_EQ (delivered->load(), 0) << "a delivery posted before its watch went still ran";

    // Watches come and go on the message thread while the watching thread and
    // another looker check them: none is checked once its destructor returned.
    juce::SharedResourcePointer<VtHostWriteWatch> watchingThread; // one for the whole run
    std::atomic<bool> stop { false }, checkedAfterGone { false };
    std::thread looker ([&stop] {
        while (! stop)
            VtHostWriteWatch::lookNow();
    });

    for (int i = 0; i < 300; ++i)
    {
        auto gone = std::make_shared<std::atomic<bool>> (false);
        auto watch = std::make_unique<VtHostWriteWatch::Watch> (
            [gone, &checkedAfterGone] {
                if (gone->load())
                    checkedAfterGone = true;
                return true;
            },
            [] {});
        std::this_thread::yield();
        watch.reset();
        gone->store (true);
    }

    stop = true;
    looker.join();
    runMessagesPostedSoFar();
    EXPECT_FALSE (checkedAfterGone.load());
}
