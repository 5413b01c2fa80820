/*
 * Pins down how frames are reduced to waveform columns. Frames go in with pushFrame, a fixed
 * number of them fills a column, and popColumn reads columns back oldest first. A ramp that rises
 * by one per frame makes each expected maximum name the last frame of its column.
 */
#include "library/analysis/VtWaveOutlineProcessor.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>
#include <vector>

using namespace juce;

namespace
{
// Frame t carries t + 1 on channel 0, -(t + 1) / 2 on channel 1 and, for
// the outline flavour, (t + 1) / 1024 as its third value.
void pushFrames (VtWaveformProcessor& p, int first, int count)
{
    for (int t = first; t < first + count; ++t)
    {
        const float frame[] = { (float) (t + 1), -(float) (t + 1) / 2.0f, (float) (t + 1) / 1024.0f };
        p.pushFrame (frame);
    }
}
}

TEST (WaveformProcessor, FramesMakeColumnsOfTheLargestMagnitudes)
{
    VtWaveformProcessor p (100);
    p.setActive (true);
    pushFrames (p, 0, 250);
    EXPECT_EQ (p.getPendingColumns(), 2);

    struct Expected
    {
        float a, b;
        int pendingAfter;
    };
    for (auto e : { Expected { 100, 50, 1 }, Expected { 200, 100, 0 }, Expected { 250, 125, 0 } })
    {
        const auto& column = p.popColumn();
        EXPECT_EQ (column, (std::vector<float> { e.a, e.b }));
        EXPECT_EQ (p.getPendingColumns(), e.pendingAfter) << "after the column ending at " << e.a;
    }

    pushFrames (p, 250, 50);
    EXPECT_EQ (p.popColumn(), (std::vector<float> { 300, 150 })) << "a partly read column accumulates on";
}

TEST (WaveformProcessor, AFullQueueDropsItsOldestColumns)
{
    VtWaveformProcessor p (10);
    p.setActive (true);
    pushFrames (p, 0, 2000); // 200 columns

    EXPECT_EQ (p.getPendingColumns(), 127);
    // 200 columns less the 127 kept leaves 73 dropped, so the oldest survivor covers frames 730 to
    // 739, which carry 731 to 740.
    EXPECT_EQ (p.popColumn()[0], 740.0f) << "columns 0 to 72 were dropped; column 73 ends at frame 740";
    EXPECT_EQ (p.getPendingColumns(), 126);
}

TEST (WaveformProcessor, SwitchingOnStartsAfreshOnlyFromOff)
{
    VtWaveformProcessor p (10);
    p.setActive (true);
    pushFrames (p, 0, 35);
    p.setActive (true);
    EXPECT_EQ (p.getPendingColumns(), 3) << "switching on while on resets nothing";

    p.setActive (false);
    pushFrames (p, 35, 10);
    EXPECT_EQ (p.getPendingColumns(), 4) << "pushFrame does not consult the flag";

    p.setActive (true);
    EXPECT_EQ (p.getPendingColumns(), 0);
    // The 45 frames before the reset left 5 in an unfinished column. Had they survived, this
    // column would close 5 frames early and read 1005.
    pushFrames (p, 1000, 10);
    EXPECT_EQ (p.popColumn(), (std::vector<float> { 1010, 505 })) << "nothing from before the reset";
}

TEST (WaveformProcessor, TheOutlineKeepsTheSmallestThirdValue)
{
    VtWaveOutlineProcessor p (100);
    p.setActive (true);
    pushFrames (p, 4, 100);
    // Frames 4 to 103 carry 5 to 104. Thirds divided by 1024, a power of two, are exact floats, so
    // equality can be tested.
    EXPECT_EQ (p.popColumn(), (std::vector<float> { 104, 52, 5.0f / 1024.0f }));
    EXPECT_EQ (p.popColumn()[2], 1.0f) << "an empty column's minimum starts at 1";
}

TEST (WaveformProcessor, PushFrameAllocatesNothingAndTakesNoLock)
{
    VtWaveOutlineProcessor p (4);
    p.setActive (true);
    // Counting starts after construction, so setup allocations are left out.
    ScopedAllocationCounter allocations;
    ScopedLockCounter locks;
    // 250 columns overrun the 127-column queue, so dropping is measured too, as is the reset
    // below.
    pushFrames (p, 0, 1000);
    p.setActive (false);
    p.setActive (true);

    EXPECT_EQ (allocations.getCount(), 0u);
    if (ScopedLockCounter::isAvailable())
    {
        EXPECT_EQ (locks.getCount(), 0u);
    }
}
