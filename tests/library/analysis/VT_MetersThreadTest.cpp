/*
 * Checks how the meters thread cuts pushed audio into blocks of 100 samples and hands them to a
 * subclass. One test calls processReadyBlocks() itself, without a thread; the other starts the
 * thread, wakes it and destroys the object while samples are still queued.
 */
#include "library/analysis/VT_MetersThread.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace juce;

namespace
{
struct FirstSamples : VT_MetersThread
{
    FirstSamples() : VT_MetersThread (2, 100, 1000) {}
    // The thread calls the override below and uses these members, so it must have stopped before
    // they are destroyed; the base destructor would run too late.
    ~FirstSamples() override { stopMetersThread(); }

    void processBlock (AudioBuffer<float>& block) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        firsts.push_back (block.getSample (0, 0));
        rights.push_back (block.getSample (1, 99));
        received.signal();
    }

    std::vector<float> getFirsts()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return firsts;
    }

    std::mutex mutex;
    std::vector<float> firsts, rights;
    WaitableEvent received { true };
};

AudioBuffer<float> rampBlock (int first, int n)
{
    AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        b.setSample (0, i, (float) (first + i));
        b.setSample (1, i, (float) -(first + i));
    }
    return b;
}
}

TEST (MetersThread, HandsTheSubclassWholeBlocksInOrder)
{
    FirstSamples t;
    t.push (rampBlock (0, 150));
    t.push (rampBlock (150, 170));

    EXPECT_EQ (t.processReadyBlocks(), 3);
    // 150 + 170 samples make three blocks and leave 20. The second block, 100 to 199, joins the
    // end of the first push to the start of the second.
    EXPECT_EQ (t.firsts, (std::vector<float> { 0, 100, 200 }));
    EXPECT_EQ (t.rights, (std::vector<float> { -99, -199, -299 }));
    EXPECT_EQ (t.processReadyBlocks(), 0) << "20 samples are not a block";
}

TEST (MetersThread, TheRunningThreadDeliversAndStopsWhenItsSubclassGoes)
{
    auto t = std::make_unique<FirstSamples>();
    t->startThread();
    t->push (rampBlock (0, 100));
    t->wake();

    ASSERT_TRUE (t->received.wait (5000));
    EXPECT_EQ (t->getFirsts().front(), 0.0f);

    for (int i = 0; i < 20; ++i)
        t->push (rampBlock (0, 50));
    t.reset(); // at once, while blocks are still being handed over
}
