/*
 * Checks five meter processors and the view that polls them. A test prepares a processor with a
 * rate, a block size and a channel count, pushes audio blocks, then calls process; a true return
 * means one hop was consumed and the output buffer now ends with the newest samples. Much of the
 * input is a ramp whose values encode sample position and channel, so a misplaced sample shows up
 * as a wrong number. The view tests attach a recording view to processors, step it by hand against
 * a fake clock and compare what it was told.
 */
#include "library/analysis/VT_RmsProcessor.h"
#include "support/FakeClock.h"
#include "library/analysis/VT_VScopeProcessor.h"
#include "library/analysis/VT_KMeterProcessor.h"
#include "library/analysis/VT_GainReductionProcessor.h"
#include "library/analysis/VT_PeakProcessorStereo.h"
#include "library/analysis/VT_MeterView.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <thread>

using namespace juce;

namespace
{
// Stands for a processor type in parameter rows and loops. A new enumerator needs a case in both
// meterName and makeMeter, and is tested only where it is added to a list.
enum class Meter
{
    rms,
    scope,
    k,
    gainReduction,
    peak
};

const char* meterName (Meter m)
{
    switch (m)
    {
        case Meter::rms: return "RMS";
        case Meter::scope: return "scope";
        case Meter::k: return "K";
        case Meter::gainReduction: return "gain reduction";
        case Meter::peak: return "peak";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// Gives the caller sole ownership of a fresh, unprepared processor, so no state carries over
// between cases. The tests dereference the result unchecked, which is why an enumerator must have
// a case here.
std::unique_ptr<VT_DspProcessor> makeMeter (Meter m)
{
    switch (m)
    {
        case Meter::rms: return std::make_unique<VT_RmsProcessor>();
        case Meter::scope: return std::make_unique<VT_VScopeProcessor>();
        case Meter::k: return std::make_unique<VT_KMeterProcessor>();
        case Meter::gainReduction: return std::make_unique<VT_GainReductionProcessor>();
        case Meter::peak: return std::make_unique<VT_PeakProcessorStereo>();
    }
    return {};
}

// The K meter is asked separately because its window count does not come through the sliding base
// class. Processors that are neither type report 0, which is what the gain reduction and peak rows
// expect.
int windowsOf (VT_DspProcessor& p)
{
    if (auto* s = dynamic_cast<VtSlidingMeterProcessor*> (&p)) return s->getNumWindows();
    if (auto* k = dynamic_cast<VT_KMeterProcessor*> (&p)) return k->getNumWindows();
    return 0;
}

struct ConstantsCase
{
    Meter meter;
    double rate;
    // Sizes are in samples. With windows above 0, resultLength is hop times windows, for example
    // 18 x 800 = 14400; with windows at 0 the result is one hop long.
    int hop, resultLength, windows;

    // GoogleTest prints a parameter through this operator, so a failing row reads "RMS at 48000
    // Hz" instead of raw bytes.
    friend std::ostream& operator<< (std::ostream& os, const ConstantsCase& c)
    {
        return os << meterName (c.meter) << " at " << c.rate << " Hz";
    }
};

class MeterConstants : public ::testing::TestWithParam<ConstantsCase>
{};

// A ramp that tells every sample and channel apart, exact in single precision.
float rampValue (int t, int channel) { return (float) ((t + 1) * (channel == 0 ? 1 : -1)); }

// firstSample is the block's position in the stream, which lets successive blocks continue one
// ramp: with 37, index 0 holds 38 on channel 0 and -38 on channel 1. Since the ramp starts at 1,
// even its first sample differs from silence.
void fillRamp (AudioBuffer<float>& b, int firstSample)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, rampValue (firstSample + i, ch));
}
}

TEST_P (MeterConstants, PrepareDerivesHopWindowAndWindowCountFromTheRate)
{
    const auto& c = GetParam();
    auto meter = makeMeter (c.meter);
    meter->prepare (c.rate, 512, 2);

    EXPECT_EQ (meter->getHopSize(), c.hop);
    EXPECT_EQ (meter->getOutputBuffer().getNumSamples(), c.resultLength);
    EXPECT_EQ (windowsOf (*meter), c.windows);
    EXPECT_EQ (meter->getOutputBuffer().getNumChannels(), 2);
}

// A hop is a sixtieth of a second: 48000 / 60 = 800, and 18, 3 and 36 hops span 300, 50 and 600
// ms. At 22050 Hz the 367.5 becomes 368 for the windowed meters and 367 for the other two. The
// 6615 samples of 300 ms then hold only 17 whole hops, 17 x 368 = 6256. At 32000 Hz, 9600 samples
// hold 18 hops of 533, giving 9594.
INSTANTIATE_TEST_SUITE_P (PerRate, MeterConstants, ::testing::Values (ConstantsCase { Meter::rms, 48000, 800, 14400, 18 }, ConstantsCase { Meter::scope, 48000, 800, 2400, 3 }, ConstantsCase { Meter::k, 48000, 800, 28800, 36 }, ConstantsCase { Meter::gainReduction, 48000, 800, 800, 0 }, ConstantsCase { Meter::peak, 48000, 800, 800, 0 }, ConstantsCase { Meter::rms, 44100, 735, 13230, 18 }, ConstantsCase { Meter::scope, 44100, 735, 2205, 3 }, ConstantsCase { Meter::k, 44100, 735, 26460, 36 }, ConstantsCase { Meter::gainReduction, 44100, 735, 735, 0 },
                                                                      // Rates that are no multiple of 60 Hz: windows are rounded down to whole hops.
                                                                      ConstantsCase { Meter::rms, 22050, 368, 6256, 17 }, ConstantsCase { Meter::scope, 22050, 368, 736, 2 }, ConstantsCase { Meter::k, 22050, 368, 12880, 35 }, ConstantsCase { Meter::gainReduction, 22050, 367, 367, 0 }, ConstantsCase { Meter::peak, 22050, 367, 367, 0 }, ConstantsCase { Meter::rms, 32000, 533, 9594, 18 }));

//==============================================================================
struct RampCase
{
    Meter meter;
    double rate;

    friend std::ostream& operator<< (std::ostream& os, const RampCase& c)
    {
        return os << meterName (c.meter) << " at " << c.rate << " Hz";
    }
};

class MeterRamp : public ::testing::TestWithParam<RampCase>
{};

TEST_P (MeterRamp, EveryTrueProcessLeavesTheNewestSamplesInTimeOrder)
{
    const auto& c = GetParam();
    auto meter = makeMeter (c.meter);
    // Mixed sizes put hop borders inside blocks, and a single push may complete no hop, one or
    // several. The largest equals the block size given to prepare.
    const int blockSizes[] = { 37, 251, 1000, 13, 499 };
    meter->prepare (c.rate, 1000, 2);
    const auto length = meter->getOutputBuffer().getNumSamples();
    const auto hop = meter->getHopSize();

    int pushed = 0, consumed = 0, results = 0;

    // Runs until the result has been replaced several times over. For K at 48000 Hz that is 3 x
    // 28800 + 5 x 800 = 90400 samples, far below 2^24, up to which a float holds whole numbers
    // exactly, so the comparison can be exact.
    for (int b = 0; consumed < 3 * length + 5 * hop; ++b)
    {
        AudioBuffer<float> block (2, blockSizes[b % 5]);
        fillRamp (block, pushed);
        meter->push (block);
        pushed += block.getNumSamples();

        while (meter->process())
        {
            consumed += hop;
            ++results;
            const auto& out = meter->getOutputBuffer();

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                {
                    // Stream position of output index i; the last index holds sample consumed - 1.
                    // Negative positions lie before the first push and must read as silence. After
                    // one RMS hop at 48000 Hz, indices 0 to 13599 are zero and index 13600 holds
                    // the first sample, 1.
                    const auto t = consumed - length + i;
                    const auto expected = t < 0 ? 0.0f : rampValue (t, ch);
                    ASSERT_EQ (out.getSample (ch, i), expected)
                        << "result " << results << ", channel " << ch << ", index " << i;
                }
        }
    }

    EXPECT_GT (results, 3);
}

INSTANTIATE_TEST_SUITE_P (OddBlocks, MeterRamp, ::testing::Values (RampCase { Meter::rms, 48000 }, RampCase { Meter::rms, 22050 }, RampCase { Meter::rms, 32000 }, RampCase { Meter::scope, 48000 }, RampCase { Meter::scope, 22050 }, RampCase { Meter::k, 48000 }, RampCase { Meter::k, 22050 }, RampCase { Meter::k, 32000 }, RampCase { Meter::gainReduction, 48000 }, RampCase { Meter::gainReduction, 22050 }, RampCase { Meter::peak, 48000 }, RampCase { Meter::peak, 32000 }));

//==============================================================================
TEST (MeterProcessors, ProcessConsumesOneHopPerCall)
{
    for (auto m : { Meter::rms, Meter::scope, Meter::k, Meter::gainReduction, Meter::peak })
    {
        auto meter = makeMeter (m);
        meter->prepare (48000, 800, 2);
        AudioBuffer<float> block (2, 800);
        fillRamp (block, 0);
        meter->push (block);

        EXPECT_TRUE (meter->process()) << meterName (m);
        EXPECT_FALSE (meter->process()) << meterName (m);
    }
}

TEST (MeterProcessors, ABlockLackingChannelsFeedsSilenceThere)
{
    // The peak processor is left out because it copies a mono block to both channels, as a later
    // test shows.
    for (auto m : { Meter::rms, Meter::k, Meter::gainReduction })
    {
        auto meter = makeMeter (m);
        meter->prepare (48000, 800, 3);
        AudioBuffer<float> block (1, 800);
        block.clear();
        // The only non-zero sample is the newest one, so it must come out at the last index of
        // channel 0, while channels 1 and 2 stay zero over the full length.
        block.setSample (0, 799, 1.0f);

        meter->push (block);
        ASSERT_TRUE (meter->process()) << meterName (m);

        const auto& out = meter->getOutputBuffer();
        const auto last = out.getNumSamples() - 1;
        EXPECT_EQ (out.getSample (0, last), 1.0f) << meterName (m);
        EXPECT_EQ (out.getMagnitude (1, 0, out.getNumSamples()), 0.0f) << meterName (m);
        EXPECT_EQ (out.getMagnitude (2, 0, out.getNumSamples()), 0.0f) << meterName (m);
    }
}

TEST (MeterProcessors, APushLargerThanTheFreeSpaceKeepsItsFirstPart)
{
    VT_GainReductionProcessor meter;
    meter.prepare (48000, 100, 1); // capacity 4 x 800 = 3200 samples, 3199 usable
    AudioBuffer<float> block (1, 4000);
    fillRamp (block, 0);
    meter.push (block);

    int results = 0;
    // The first sample of the hops must be 1, 801 and 1601, which proves that the oldest samples
    // were kept and the overflow cut from the end. The 799 samples left after three hops are too
    // few for a fourth.
    while (meter.process())
        EXPECT_EQ (meter.getOutputBuffer().getSample (0, 0), rampValue (800 * results++, 0));

    EXPECT_EQ (results, 3) << "3199 samples kept make three hops of 800";
}

TEST (MeterProcessors, PrepareRefusesARateWithoutAUsableHop)
{
    for (auto m : { Meter::rms, Meter::scope, Meter::k, Meter::gainReduction, Meter::peak })
    {
        auto meter = makeMeter (m);
        meter->prepare (48000, 512, 2);

        // 20 Hz is finite and positive, yet 20 / 60 rounds to a hop of 0. The refused calls also
        // pass another channel count, so a prepare that changed part of the state before refusing
        // would be caught.
        for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 20.0, -48000.0 })
        {
            meter->prepare (bad, 256, 1);
            EXPECT_EQ (meter->getHopSize(), 800) << meterName (m) << " after rate " << bad;
            EXPECT_EQ (meter->getNumChannels(), 2) << meterName (m) << " after rate " << bad;
            EXPECT_EQ (meter->getSampleRate(), 48000) << meterName (m) << " after rate " << bad;
        }
    }
}

TEST (MeterProcessors, SilentBlocksKeepTheResultFlaggedClearUntilSound)
{
    for (auto m : { Meter::rms, Meter::k, Meter::gainReduction })
    {
        auto meter = makeMeter (m);
        meter->prepare (48000, 800, 2);
        AudioBuffer<float> silence (2, 800);
        silence.clear();

        // Forty hops outlast the longest window, the 36 hops of the K meter, so the whole result
        // has been rewritten from silent input. The check below reads the buffer's cleared flag,
        // not its samples.
        for (int i = 0; i < 40; ++i)
        {
            meter->push (silence);
            ASSERT_TRUE (meter->process());
        }

        EXPECT_TRUE (meter->getOutputBuffer().hasBeenCleared()) << meterName (m);

        AudioBuffer<float> sound (2, 800);
        fillRamp (sound, 0);
        meter->push (sound);
        ASSERT_TRUE (meter->process());
        EXPECT_FALSE (meter->getOutputBuffer().hasBeenCleared()) << meterName (m);

        // Preparing again with identical values must still drop the sound left in the result.
        meter->prepare (48000, 800, 2);
        EXPECT_TRUE (meter->getOutputBuffer().hasBeenCleared()) << meterName (m) << " after prepare";
    }
}

TEST (MeterProcessors, PushAllocatesNothingAndTakesNoLock)
{
    for (auto m : { Meter::rms, Meter::scope, Meter::k, Meter::gainReduction, Meter::peak })
    {
        auto meter = makeMeter (m);
        meter->prepare (48000, 512, 2);
        AudioBuffer<float> block (2, 512), mono (1, 512);
        fillRamp (block, 0);
        fillRamp (mono, 0);
        int channel = 1;

        // Counting starts here, after prepare and the test buffers have done their own allocating.
        // The two whole-block pushes bring 1024 samples, more than a hop of 800, so process has
        // work to do while counted.
        ScopedAllocationCounter allocations;
        ScopedLockCounter locks;
        meter->push (block);
        meter->push (mono);
        meter->pushChannel (block, channel);
        meter->process();

        EXPECT_EQ (allocations.getCount(), 0u) << meterName (m);
        // The lock count means something only where the counter is available; elsewhere only
        // allocations are checked.
        if (ScopedLockCounter::isAvailable())
        {
            EXPECT_EQ (locks.getCount(), 0u) << meterName (m);
        }
    }
}

//==============================================================================
TEST (PeakProcessorStereo, AMonoBlockFeedsBothChannels)
{
    VT_PeakProcessorStereo meter;
    meter.prepare (48000, 800, 2);
    AudioBuffer<float> mono (1, 800);
    fillRamp (mono, 0);
    meter.push (mono);

    ASSERT_TRUE (meter.process());
    // fillRamp would have given channel 1 negative values, so +800 there can only come from the
    // mono channel.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (meter.getOutputBuffer().getSample (ch, 799), 800.0f) << "channel " << ch;
}

TEST (PeakProcessorStereo, ABlockThatDoesNotFitIsDroppedWholeForThatChannel)
{
    VT_PeakProcessorStereo meter;
    meter.prepare (48000, 100, 2); // 3200 samples per channel FIFO
    AudioBuffer<float> block (2, 2000);
    fillRamp (block, 0);
    int left = 0;

    meter.push (block);
    // At most 1200 samples are free here. Cutting the block to fit would leave about 3200 samples
    // and a third hop, whereas dropping it whole leaves 2000, which is two hops and a remainder.
    meter.pushChannel (block, left); // 2000 ready: the second 2000 cannot fit

    int hops = 0;
    while (meter.processChannel (left))
        ++hops;

    EXPECT_EQ (hops, 2) << "only the first 2000 samples arrived";

    // A channel that does not exist is ignored on push and never has a hop ready.
    int unknown = 5;
    meter.pushChannel (block, unknown);
    EXPECT_FALSE (meter.processChannel (unknown));
}

//==============================================================================
namespace
{
// Records what the base class reports. The using declarations keep the other overloads of newData
// and advance visible, which the overrides below would otherwise hide.
struct RecordingView : VT_MeterView
{
    // Atomic because prepare may be called from a thread other than the one reading the counts.
    std::atomic<int> prepares { 0 };
    std::atomic<bool> preparedOffMessageThread { false };
    int results = 0;
    std::vector<double> advances;

    using VT_MeterView::advance;
    using VT_MeterView::newData;

    void prepare (double, int, int) override
    {
        if (! MessageManager::existsAndIsCurrentThread())
            preparedOffMessageThread = true;
        ++prepares;
    }

    void newData (const AudioBuffer<float>&) override { ++results; }
    void advance (double ms) override { advances.push_back (ms); }
};
}

TEST (MeterView, AFrameStepReportsNewResultsAndTheSteppedTime)
{
    FakeClock now { 1000.0 };
    VT_RmsProcessor rms;
    RecordingView view;
    view.setClock (now);
    view.setSource (&rms);
    rms.prepare (48000, 800, 1);
    view.setVisible (true);

    AudioBuffer<float> block (1, 800);
    fillRamp (block, 0);

    // The baseline is the clock's 1000, so this step reports 16.5 ms. Time is reported on a step
    // without a new result too, which is why three advances stand against one result. The readings
    // are exact in binary, so the vectors can be compared with ==.
    now.set (1016.5);
    view.frameStep();
    EXPECT_EQ (view.results, 0) << "no hop ready yet";

    rms.push (block);
    now.set (1033.0);
    view.frameStep();
    EXPECT_EQ (view.results, 1);

    now.set (1050.25);
    view.frameStep();
    EXPECT_EQ (view.results, 1);
    EXPECT_EQ (view.advances, (std::vector<double> { 16.5, 16.5, 17.25 }));
}

TEST (MeterView, PrepareOffTheMessageThreadReachesTheViewOnIt)
{
    VT_KMeterProcessor meter;
    RecordingView view;
    view.setSource (&meter);

    // The thread is joined before any message is pumped, so the view's prepare can arrive only
    // through the message loop. A direct call from the audio side would set
    // preparedOffMessageThread.
    std::thread audioSide ([&] { meter.prepare (44100, 512, 2); });
    audioSide.join();

    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return view.prepares.load() == 1; }));
    EXPECT_FALSE (view.preparedOffMessageThread.load());
    EXPECT_EQ (meter.getHopSize(), 735);
}

TEST (MeterView, AGainReductionMeterDetachesItselfFromItsView)
{
    RecordingView view;
    {
        VT_GainReductionProcessor meter;
        view.setSource (&meter);
        meter.prepare (48000, 800, 1);
        // Prepared on the test's own thread, the meter reaches the view at once, without pumping.
        // The closing brace then destroys the meter while the view lives on.
        EXPECT_EQ (view.prepares.load(), 1);
    }

    view.frameStep(); // would touch the destroyed meter if still attached
    EXPECT_EQ (view.results, 0);
}

TEST (MeterView, SeveralSourcesAreEachPolledAndAllAdvancedByOneReading)
{
    // Overrides the overloads that carry a source index, which follows the order given to
    // setSources: left is 0, right is 1.
    struct SeveralView : VT_MeterView
    {
        std::vector<int> results;
        std::vector<std::pair<int, double>> advances;

        using VT_MeterView::advance;
        using VT_MeterView::newData;
        void newData (const AudioBuffer<float>&, int i) override { results.push_back (i); }
        void advance (double ms, int i) override { advances.push_back ({ i, ms }); }
    };

    FakeClock now { 0 };
    VT_PeakProcessorStereo left, right;
    SeveralView view;
    view.setClock (now);
    view.setSources ({ &left, &right });
    left.prepare (48000, 800, 1);
    right.prepare (48000, 800, 1);
    view.setVisible (true);

    AudioBuffer<float> block (1, 800);
    fillRamp (block, 0);
    right.push (block);
    now.set (20.0);
    view.frameStep();

    EXPECT_EQ (view.results, (std::vector<int> { 1 })) << "only the source with a hop ready";
    // Both sources get the same 20 ms, including the left one, which had no data.
    EXPECT_EQ (view.advances, (std::vector<std::pair<int, double>> { { 0, 20.0 }, { 1, 20.0 } }));
    EXPECT_EQ (left.getView(), &view);
}
