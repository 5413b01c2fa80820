/*
 * Exercises the FFT engine mostly without its thread: a subclass exposes the analysis step, and a
 * test selects size, overlap and window, pushes a known sine, drains the steps and reads the
 * current stage's spectrum. Since the sine sits exactly on a bin, the expected magnitude can be
 * worked out by hand as amplitude times half the frame size. These tests read from the stage
 * because the engine's own getSpectrum() returns false while the thread is stopped. The last two
 * tests run the real thread, switching it by calling the timer callback themselves.
 */
#include "support/TestPrinters.h"
#include "library/analysis/VT_FFT_Processor.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace
{
using Buffers = std::vector<juce::AudioBuffer<float>>;

// The engine with its analysis loop turned by hand instead of by its thread.
struct HandEngine : juce::VT_FFT_Processor
{
    using VT_FFT_Processor::analysisStep;
    using VT_FFT_Processor::VT_FFT_Processor;

    // Each successful step consumes one hop, so the count returned is the number of whole hops
    // that were waiting.
    int drain()
    {
        int steps = 0;
        while (analysisStep())
            ++steps;
        return steps;
    }
};

constexpr int index1024 = 7;

// Completes exactly bin cycles in size samples, so a frame of that size holds whole periods. The
// position n is absolute and the maths is in double, so a later block can carry on the phase of an
// earlier one.
float binSine (juce::int64 n, int bin, int size)
{
    return (float) std::sin (juce::MathConstants<double>::twoPi * (double) bin * (double) n / (double) size);
}

// numGroups groups with channel amplitudes left and right, a bin-centred sine.
Buffers sineBlock (int numGroups, int numSamples, float left, float right, int bin = 64, int size = 1024, juce::int64 start = 0)
{
    Buffers b;
    for (int g = 0; g < numGroups; ++g)
    {
        b.emplace_back (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            b.back().setSample (0, i, left * binSine (start + i, bin, size));
            b.back().setSample (1, i, right * binSine (start + i, bin, size));
        }
    }
    return b;
}

// The fill of 7 is a marker: a bin that still reads 7 after a call was not written.
Buffers outputs (int numGroups, int numSamples, float fill = 7.0f)
{
    Buffers b;
    for (int g = 0; g < numGroups; ++g)
    {
        b.emplace_back (1, numSamples);
        juce::FloatVectorOperations::fill (b.back().getWritePointer (0), fill, numSamples);
    }
    return b;
}

TEST (OlderFftEngine, FftSizeOfAnIndex)
{
    struct Case
    {
        int index;
        int size;
    };
    // The size doubles with each index from 8, so 7 gives 8 << 7 = 1024 and 13 gives 65536; an
    // index outside 0 to 13 falls back to 2048.
    for (auto c : { Case { 0, 8 }, Case { 7, 1024 }, Case { 8, 2048 }, Case { 13, 65536 },
                    Case { 14, 2048 }, Case { -1, 2048 }, Case { 1000, 2048 }, Case { -100, 2048 } })
    {
        EXPECT_EQ (juce::VT_FFT_Processor::fftSizeForOrder (c.index), c.size) << "index " << c.index;
    }

    HandEngine engine (1, 0);
    engine.setFftSizeIndex (-1);
    EXPECT_EQ (engine.getFftSize(), 2048);
    EXPECT_EQ (engine.getCurrentStage().getFftSize(), 2048) << "the stage used for -1";
    engine.setFftSizeIndex (14);
    EXPECT_EQ (engine.getCurrentStage().getFftSize(), 2048);
}

// Building every size up front cost about 50 MB for two stereo groups. A stage is
// built when its size is first selected, with the slots of the overlaps used.
TEST (OlderFftEngine, StagesAndSlotsAreBuiltWhenFirstSelected)
{
    std::size_t allocations = 0;
    {
        ScopedAllocationCounter counter;
        HandEngine engine (2, 2);
        allocations = counter.getCount();
    }
    EXPECT_LT (allocations, 200u) << "construction builds one stage, not fourteen";

    HandEngine engine (2, 2);
    // Only index 8 (2048 points, the default) exists at first; the other stages stay null until
    // they are selected.
    for (int i = 0; i < juce::VT_FFT_Processor::numStages; ++i)
        EXPECT_EQ (engine.getStage (i) != nullptr, i == 8) << "stage " << i << " before any selection";
    EXPECT_EQ (engine.getStage (8)->getNumSlotsBuilt(), 2) << "the default overlap's slots only";

    engine.setFftSizeIndex (13);
    ASSERT_NE (engine.getStage (13), nullptr);
    EXPECT_EQ (engine.getStage (13)->getNumSlotsBuilt(), 2);

    // The new overlap also reaches stages built earlier, though index 13 is the one selected now:
    // stage 8 grows from 2 slots to 16 as well. The stage for index 0 is built afterwards and is
    // limited by its 8 points.
    engine.setOverlapCode (16);
    engine.setFftSizeIndex (0);
    struct Case
    {
        int index, slots;
    };
    for (auto c : { Case { 8, 16 }, Case { 13, 16 }, Case { 0, 8 } }) // 8 points hold at most 8 slots
        EXPECT_EQ (engine.getStage (c.index)->getNumSlotsBuilt(), c.slots) << "stage " << c.index;

    engine.setOverlapCode (1);
    EXPECT_EQ (engine.getStage (13)->getNumSlotsBuilt(), 16) << "slots stay once built";
    EXPECT_EQ (engine.getStage (5), nullptr);
}

// The analysis side (steps, size and overlap switches already made, resets) and
// the reader never allocate: everything is built on the selecting thread.
TEST (OlderFftEngine, AnalysisStepsAndReadsNeverAllocate)
{
    HandEngine engine (2, 2);
    auto out = outputs (2, 32768);
    const auto block = sineBlock (2, 4096, 1.0f, 0.5f);

    struct Case
    {
        int index, overlap;
    };
    for (auto c : { Case { 8, 2 }, Case { 12, 16 }, Case { 3, 4 }, Case { 8, 16 }, Case { 12, 1 } })
    {
        engine.setFftSizeIndex (c.index);
        engine.setOverlapCode (c.overlap);

        // The 65536 samples offered make two full hops of the largest case, index 12 at overlap 1
        // (8 << 12 = 32768), so the drain has work to do.
        for (int i = 0; i < 16; ++i)
            engine.pushAudio (block, 4096);

        // Starts after the selections, which may build stages and slots, and so counts only the
        // steps, the reads and the reset.
        ScopedAllocationCounter counter;
        const auto steps = engine.drain();
        engine.getSpectrum (out, 0);
        engine.getCurrentStage().getSpectrum (out, 3);
        engine.resetAll();
        EXPECT_EQ (counter.getCount(), 0u) << "size index " << c.index << ", overlap " << c.overlap;
        EXPECT_GT (steps, 0);
    }
}

TEST (OlderFftEngine, BinCentredFullScaleSineReadsHalfTheSizeWithEveryWindow)
{
    for (int w = 0; w < juce::VT_FFT_Stage::numWindows; ++w)
    {
        HandEngine engine (1, 0);
        engine.setFftSizeIndex (index1024);
        engine.setOverlapCode (1);
        engine.setWindowIndex (w);

        // The peak of a bin-centred sine is its amplitude times the window's sum, divided by 2.
        // With the sum normalised to 1024 each window reads 1 x 1024 / 2 = 512, so changing the
        // window does not move the level.
        engine.pushAudio (sineBlock (1, 1024, 1.0f, 1.0f), 1024);
        ASSERT_EQ (engine.drain(), 1) << "window " << w;

        auto out = outputs (1, 512);
        ASSERT_TRUE (engine.getCurrentStage().getSpectrum (out, 1));
        EXPECT_NEAR (out[0].getSample (0, 64), 512.0f, 1.0f) << "window " << w;

        float sum = 0.0f;
        for (auto v : engine.getCurrentStage().getWindow (w))
            sum += v;
        EXPECT_NEAR (sum, 1024.0f, 0.05f) << "window " << w << " is normalised to N";
    }
}

// L at amplitude 1, R at 0.5 in phase, two groups.
TEST (OlderFftEngine, DisplayModesByChannelConfig)
{
    struct Case
    {
        int config;
        int mode;
        float group0;
        float group1;
    };
    // Alone, left reads 512 and right 256. Mode 2 reads right, mode 3 half the sum, (512 + 256) /
    // 2 = 384, and mode 4 half the difference, 128. Config 2 treats both groups as stereo, config
    // 1 only the second and config 0 neither; a group not treated as stereo reads left for both
    // sides, so mode 4 gives 0.
    const Case cases[] {
        { 2, 0, 512, 512 },
        { 2, 1, 512, 512 },
        { 2, 2, 256, 256 },
        { 2, 3, 384, 384 },
        { 2, 4, 128, 128 },
        { 1, 0, 512, 512 },
        { 1, 1, 512, 512 },
        { 1, 2, 512, 256 },
        { 1, 3, 512, 384 },
        { 1, 4, 0, 128 },
        { 0, 0, 512, 512 },
        { 0, 1, 512, 512 },
        { 0, 2, 512, 512 },
        { 0, 3, 512, 512 },
        { 0, 4, 0, 0 },
    };

    for (int config = 0; config <= 2; ++config)
    {
        HandEngine engine (2, config);
        engine.setFftSizeIndex (index1024);
        engine.setOverlapCode (1);
        engine.setWindowIndex (0);

        for (auto c : cases)
        {
            if (c.config != config)
                continue;

            // Each mode needs a fresh frame, because a spectrum is handed out once and a second
            // read would return false.
            engine.pushAudio (sineBlock (2, 1024, 1.0f, 0.5f), 1024);
            ASSERT_EQ (engine.drain(), 1);

            auto out = outputs (2, 512);
            ASSERT_TRUE (engine.getCurrentStage().getSpectrum (out, c.mode));
            EXPECT_NEAR (out[0].getSample (0, 64), c.group0, 0.5f) << "config " << c.config << " mode " << c.mode;
            EXPECT_NEAR (out[1].getSample (0, 64), c.group1, 0.5f) << "config " << c.config << " mode " << c.mode;
        }
    }
}

TEST (OlderFftEngine, UnknownDisplayModeWritesNothingAndKeepsTheSpectrum)
{
    HandEngine engine (1, 2);
    engine.setFftSizeIndex (index1024);
    engine.pushAudio (sineBlock (1, 1024, 1.0f, 1.0f), 1024);
    engine.drain();

    auto out = outputs (1, 512);
    // A refused mode must not use up the waiting spectrum, or the valid read after the loop would
    // fail.
    for (int mode : { -1, 5 })
    {
        EXPECT_FALSE (engine.getCurrentStage().getSpectrum (out, mode)) << "mode " << mode;
        EXPECT_EQ (out[0].getSample (0, 64), 7.0f);
    }
    EXPECT_TRUE (engine.getCurrentStage().getSpectrum (out, 1));
}

// Rectangular window, bin-centred sine starting at sample 0: a frame holding
// the newest m samples of it reads m / 2 at the bin. With slot k starting at
// k x hop, step s completes the slot holding s hops of the sine.
TEST (OlderFftEngine, OneSpectrumPerHopOfTheFrameJustCompleted)
{
    struct Case
    {
        int code;
        int steps;
    };
    for (auto c : { Case { 1, 4 }, Case { 2, 8 }, Case { 16, 64 } })
    {
        HandEngine engine (1, 0);
        engine.setFftSizeIndex (index1024);
        engine.setOverlapCode (c.code);
        engine.setWindowIndex (0);
        engine.pushAudio (sineBlock (1, 4096, 1.0f, 1.0f), 4096);

        const auto hop = 1024 / c.code;
        auto out = outputs (1, 512);

        for (int s = 1; s <= c.steps; ++s)
        {
            ASSERT_TRUE (engine.analysisStep()) << "code " << c.code << " step " << s;
            ASSERT_TRUE (engine.getCurrentStage().getSpectrum (out, 1));
            // For code 16 the hop is 64, so step 3 has 192 samples and reads 96; from step 16 on
            // the frame is full and reads 512. A hop of 64 still holds four whole periods of 16
            // samples, which is why m / 2 holds for partly filled frames.
            const auto filled = juce::jmin (1024, s * hop);
            EXPECT_NEAR (out[0].getSample (0, 64), (float) filled / 2.0f, 0.5f) << "code " << c.code << " step " << s;
        }
        EXPECT_FALSE (engine.analysisStep()) << "code " << c.code << ": 4096 samples give " << c.steps << " steps";
    }
}

TEST (OlderFftEngine, OverlapNeverLeavesAHopOfZero)
{
    HandEngine engine (1, 0);
    engine.setFftSizeIndex (0); // N = 8
    // 8 / 16 is 0 in integers, and a step that consumes nothing would never let a drain end. The
    // hop is held at 1, so the 8 samples below give 8 steps.
    engine.setOverlapCode (16);
    EXPECT_EQ (engine.getCurrentStage().getHop(), 1);

    engine.pushAudio (sineBlock (1, 8, 1.0f, 1.0f, 1, 8), 8);
    EXPECT_EQ (engine.drain(), 8);

    struct Case
    {
        int set;
        int stored;
    };
    // Codes are rounded down to a power of two and held within 1 to 16, so 3 becomes 2 and 12
    // becomes 8.
    for (auto c : { Case { 0, 1 }, Case { -3, 1 }, Case { 3, 2 }, Case { 12, 8 }, Case { 99, 16 } })
    {
        engine.setOverlapCode (c.set);
        EXPECT_EQ (engine.getOverlapCode(), c.stored) << "set " << c.set;
    }
}

TEST (OlderFftEngine, GetSpectrumIsFalseWithoutANewStepAndOutputStaysUntouched)
{
    HandEngine engine (1, 2);
    engine.setFftSizeIndex (index1024);
    auto out = outputs (1, 512);
    auto& stage = engine.getCurrentStage();

    EXPECT_FALSE (stage.getSpectrum (out, 0)) << "before any step";
    EXPECT_EQ (out[0].getSample (0, 64), 7.0f);

    engine.pushAudio (sineBlock (1, 1024, 1.0f, 1.0f), 1024);
    // The default overlap of 2 makes two steps from 1024 samples, yet only one read succeeds: the
    // newer spectrum replaces the unread one.
    ASSERT_EQ (engine.drain(), 2);
    EXPECT_TRUE (stage.getSpectrum (out, 0));
    juce::FloatVectorOperations::fill (out[0].getWritePointer (0), 7.0f, 512);
    EXPECT_FALSE (stage.getSpectrum (out, 0)) << "the same spectrum is handed out once";
    EXPECT_EQ (out[0].getSample (0, 64), 7.0f);

    // Leaves a new spectrum waiting, so the false below comes from the stopped thread and not from
    // a lack of data.
    engine.pushAudio (sineBlock (1, 1024, 1.0f, 1.0f), 1024);
    engine.drain();
    EXPECT_FALSE (engine.getSpectrum (out, 0)) << "the engine hands out nothing while its thread is stopped";
    EXPECT_EQ (out[0].getSample (0, 64), 7.0f);
}

TEST (OlderFftEngine, ShortOutputsAndMissingGroupsAreRespected)
{
    HandEngine engine (2, 2);
    engine.setFftSizeIndex (index1024);
    engine.pushAudio (sineBlock (2, 1024, 1.0f, 1.0f), 1024);
    engine.drain();

    auto out = outputs (1, 65); // one group, 65 bins: ASan catches a write past it
    ASSERT_TRUE (engine.getCurrentStage().getSpectrum (out, 0));
    EXPECT_GT (out[0].getSample (0, 64), 100.0f);
}

TEST (OlderFftEngine, ResetAllWhileStoppedDropsSpectraAndWaitingAudio)
{
    HandEngine engine (1, 0);
    engine.setFftSizeIndex (index1024);
    engine.setOverlapCode (1);
    // Two whole frames at overlap 1; the single step takes the first and leaves the second in the
    // FIFO.
    engine.pushAudio (sineBlock (1, 2048, 1.0f, 1.0f), 2048);
    ASSERT_TRUE (engine.analysisStep());

    engine.resetAll();
    auto out = outputs (1, 512);
    EXPECT_FALSE (engine.getCurrentStage().getSpectrum (out, 1)) << "the unread spectrum is withdrawn";
    EXPECT_FALSE (engine.analysisStep()) << "the second frame waiting in the FIFO is dropped";

    // Slots start from silence: half a frame of sine reads half the level.
    engine.setOverlapCode (2);
    engine.setWindowIndex (0);
    // One hop at overlap 2. Only 512 of the 1024 points hold sine, so the bin reads 512 / 2 = 256;
    // samples left over from before the reset would change that.
    engine.pushAudio (sineBlock (1, 512, 1.0f, 1.0f), 512);
    ASSERT_TRUE (engine.analysisStep());
    ASSERT_TRUE (engine.getCurrentStage().getSpectrum (out, 1));
    EXPECT_NEAR (out[0].getSample (0, 64), 256.0f, 0.5f);
}

// The real thread, switched by the timer's tick (called by hand).
TEST (OlderFftEngine, ThreadRunsBetweenTimerTicksAndDeliversSpectra)
{
    HandEngine engine (1, 2);
    engine.setFftSizeIndex (index1024);
    engine.setOverlapCode (1);
    engine.setActive (true);
    EXPECT_TRUE (engine.isTimerRunning());
    EXPECT_FALSE (engine.isThreadRunning()) << "switching waits for the timer";
    engine.timerCallback();
    ASSERT_TRUE (engine.isThreadRunning());
    EXPECT_FALSE (engine.isTimerRunning());

    engine.pushAudio (sineBlock (1, 1024, 1.0f, 1.0f), 1024);
    auto out = outputs (1, 512);
    bool got = false;
    // Polls for about five seconds at most. When a read fails, the comma expression waits up to a
    // millisecond and yields false, so the loop goes on.
    for (int i = 0; i < 5000 && ! got; ++i)
        got = engine.getSpectrum (out, 0) || (engine.wait (1), false);
    ASSERT_TRUE (got) << "the thread delivered no spectrum";
    EXPECT_NEAR (out[0].getSample (0, 64), 512.0f, 1.0f);

    engine.setActive (false);
    engine.timerCallback();
    EXPECT_FALSE (engine.isThreadRunning());
    EXPECT_FALSE (engine.getSpectrum (out, 0));
}

// Producer, analysis thread and message thread at once, with the size, the
// overlap and resets changing: meant for the sanitizers. Every value read must
// be a real magnitude of a full-scale input (at most N).
TEST (OlderFftEngine, StressWithRandomBlocksSizesAndResets)
{
    HandEngine engine (2, 1, 48000.0, 4096);
    engine.setActive (true);
    engine.timerCallback();
    ASSERT_TRUE (engine.isThreadRunning());

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        std::mt19937 rng (3);
        auto block = sineBlock (2, 4096, 1.0f, 0.5f, 37, 1024);
        while (! stop.load())
        {
            engine.pushAudio (block, 1 + (int) (rng() % 4096));
            std::this_thread::yield();
        }
    });

    std::mt19937 rng (5);
    auto out = outputs (2, 32768, 0.0f);
    int reads = 0;

    for (int round = 0; round < 3000; ++round)
    {
        switch (rng() % 6)
        {
            // Draws -1 to 14, so both ends are out of range and select the 2048 fallback.
            case 0: engine.setFftSizeIndex ((int) (rng() % 16) - 1); break;
            case 1: engine.setOverlapCode (1 << (rng() % 5)); break;
            case 2: engine.resetAll(); break;
            case 3: engine.setWindowIndex ((int) (rng() % 8)); break;
            default: break;
        }

        if (engine.getSpectrum (out, (int) (rng() % 5)))
        {
            ++reads;
            // Only this thread changes the size, so it cannot have moved on between the read above
            // and this line.
            const auto n = engine.getFftSize();
            for (auto& b : out)
                for (int i = 0; i < juce::jmin (n / 2, b.getNumSamples()); ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (0, i)) && std::abs (b.getSample (0, i)) <= (float) n * 1.01f)
                        << "bin " << i << " reads " << b.getSample (0, i) << " at N " << n;
        }
        std::this_thread::yield();
    }

    // The audio thread uses the engine, so it is joined before the engine is switched off; a
    // std::thread still joinable at destruction would end the program.
    stop = true;
    audio.join();
    engine.setActive (false);
    engine.timerCallback();
    EXPECT_FALSE (engine.isThreadRunning());
    // Recorded and not checked, since the number of successful reads depends on scheduling.
    RecordProperty ("spectraRead", reads);
}
} // namespace
