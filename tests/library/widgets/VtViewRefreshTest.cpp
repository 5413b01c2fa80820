/*
 * Checks that a refresh runs directly on the message thread, while requests from other threads
 * merge into one pending run.
 */
#include "library/widgets/VtViewRefresh.h"

#include <gtest/gtest.h>
#include <thread>

TEST (VtViewRefresh, RunsAtOnceOnTheMessageThreadAndOnceLaterFromOthers)
{
    int refreshes = 0;
    juce::VtViewRefresh refresh ([&] { ++refreshes; });

    refresh.refreshNowOrLater();
    EXPECT_EQ (refreshes, 1) << "on the message thread the refresh runs at once";

    std::thread other ([&] { for (int i = 0; i < 3; ++i) refresh.refreshNowOrLater(); });
    // Joining ensures that all three requests are in before the counter is read.
    other.join();
    EXPECT_EQ (refreshes, 1) << "another thread only asks for a refresh";
    EXPECT_TRUE (refresh.isRefreshPending());

    refresh.runPendingRefresh();
    EXPECT_EQ (refreshes, 2) << "three requests, one refresh";
    refresh.runPendingRefresh();
    EXPECT_EQ (refreshes, 2);
}

TEST (VtViewRefresh, APendingRefreshDiesWithItsOwner)
{
    int refreshes = 0;
    {
        juce::VtViewRefresh refresh ([&] { ++refreshes; });
        std::thread other ([&] { refresh.refreshNowOrLater(); });
        other.join();
    }
    // A request that outlived its owner would be delivered here and raise the counter.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (refreshes, 0);
}
