/*
 * Asks the same question on the thread running the tests, where it must be true, and on a second
 * thread, joined before its answer is read.
 */
#include "library/processor/VtMessageThread.h"

#include <gtest/gtest.h>
#include <thread>

TEST (VtMessageThread, TrueOnlyOnTheMessageThread)
{
    ASSERT_NE (juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE (juce::VtMessageThread::isCurrent());

    bool elsewhere = true;
    std::thread other ([&] { elsewhere = juce::VtMessageThread::isCurrent(); });
    other.join();
    EXPECT_FALSE (elsewhere) << "another thread";
}
