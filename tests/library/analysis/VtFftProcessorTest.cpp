/*
 * Drives the FFT engine step by step and checks the exact samples it assembles, the limits on its
 * settings and the moment a change takes effect. A changed setting is held as a request that
 * timerCallback applies once the running parties have acknowledged it. From then on pushed audio
 * collects in a FIFO, analysisStep or drain turns complete hops into frames, and consumeFrame asks
 * for the next one. The FftEngineThread fixture near the end uses the real analysis thread
 * instead, so its tests poll or measure time rather than step.
 */
#include "support/FftEngineFixture.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <limits>
#include <thread>

using namespace kvqtest;
using juce::VtFftProcessor;

namespace
{
using FftEngine = FftEngineFixture;

// Gives each sample a value that names its time, group and channel, so a shifted or swapped copy
// shows up in the comparison. Time 0 in group 1, channel 1 gives 1 + 100000 * 3 = 300001. The + 1
// keeps time 0 apart from the zeros of a slot not yet filled, and the values used here are small
// enough for a float to hold exactly.
float ramp (juce::int64 t, int group, int channel)
{
    return (float) (t + 1 + 100000 * (group * 2 + channel));
}
}

TEST_F (FftEngine, NothingFlowsBeforeTheFirstPrepare)
{
    engine.setChartBuilder (&builder);
    // Sized by hand, because without a prepare nobody else gives the buffers a length, and an
    // empty push would prove nothing.
    buffers.assign (2, juce::AudioBuffer<float> (2, 512));

    engine.pushAudio (buffers, 512);
    engine.consumeFrame();
    engine.setFftOrder (12);

    EXPECT_EQ (builder.framesDrawn, 0);
    EXPECT_EQ (engine.getFifoCapacity(), 0);
    EXPECT_EQ (engine.getNumChannelGroups(), 0);
    EXPECT_EQ (engine.getFilterSpectralPlot(), nullptr);
    // A setter called this early leaves neither a request nor a running timer behind; the first
    // prepare raises the request itself.
    EXPECT_FALSE (engine.isReconfigurationPending());
    EXPECT_FALSE (engine.isTimerRunning());
}

TEST_F (FftEngine, FirstPrepareAppliesTheDefaultsOnTheFirstTimerTick)
{
    struct Case
    {
        int maxBlock;
        int capacity;
    };

    // The capacity is twice the larger of hop and block: 2 * max (1024, 512) = 2048 and 2 * max
    // (1024, 4096) = 8192.
    for (auto c : { Case { 512, 2048 }, Case { 4096, 8192 } })
    {
        FftManualEngine e;
        FftChartBuilderDouble b { &e };
        std::vector<juce::AudioBuffer<float>> bufs;
        e.setChartBuilder (&b);
        e.prepare (48000.0, fftLayout ({ 2, 1 }, 48000, c.maxBlock), bufs);

        // The caller's buffers are sized by prepare; the settings wait for the timer.
        ASSERT_EQ (bufs.size(), 2u);
        EXPECT_EQ (bufs[0].getNumChannels(), 2);
        EXPECT_EQ (bufs[1].getNumChannels(), 1);
        EXPECT_EQ (bufs[1].getNumSamples(), c.maxBlock);
        EXPECT_TRUE (e.isReconfigurationPending());
        EXPECT_TRUE (e.isTimerRunning());
        EXPECT_EQ (e.getNumSlots(), 0);

        e.timerCallback();

        EXPECT_EQ (e.getFftSize(), 2048);
        EXPECT_EQ (e.getNumSlots(), 2);
        EXPECT_EQ (e.getHop(), 1024);
        EXPECT_EQ (e.getSlotWritePosition (0), 0);
        // The slots start one hop apart, so they complete in turn, one for each 1024 samples.
        EXPECT_EQ (e.getSlotWritePosition (1), 1024);
        EXPECT_EQ (e.getProcessingMode(), 0);
        EXPECT_EQ (e.getFifoCapacity(), c.capacity);
        EXPECT_FALSE (e.isReconfigurationPending());
        EXPECT_FALSE (e.isAnyPartyPaused());
        EXPECT_FALSE (e.isTimerRunning());

        std::vector<float> expected (2048);
        juce::dsp::WindowingFunction<float>::fillWindowingTables (expected.data(), 2048,
                                                                  juce::dsp::WindowingFunction<float>::blackmanHarris, false);
        const auto& window = e.getWindowTable();
        ASSERT_EQ (window.size(), 2048u);
        // The table is scaled so that its values sum to N, a mean of 1. The reference table is
        // filled without normalising, so only a ratio of two of its values can be compared: the
        // scale cancels out.
        EXPECT_NEAR (std::accumulate (window.begin(), window.end(), 0.0), 2048.0, 0.01);
        EXPECT_NEAR (window[512] / window[1024], expected[512] / expected[1024], 1e-5);

        EXPECT_EQ (b.lastFftSize, 2048);
        EXPECT_EQ (b.lastSampleRate, 48000);
        EXPECT_EQ (b.visible, (std::vector<bool> { true, true }));
        // The builder is declared after the engine and therefore destroyed first, so the engine
        // has to let go of it while both still exist.
        e.setChartBuilder (nullptr);
    }
}

// Follows four hops of 1024 through two slots of 2048. After the first hop only 1024 samples
// exist, so index 0 stands for time -1024 and must read as zero; from the second hop on the whole
// window holds pushed audio.
TEST_F (FftEngine, EveryHopAnalysesExactlyTheNewestFftSizeSamples)
{
    start();

    for (int hopIndex = 1; hopIndex <= 4; ++hopIndex)
    {
        fftPush (engine, buffers, 1024, 512, t, ramp);
        ASSERT_EQ (engine.analysisStep(), FftManualEngine::StepResult::processed);

        // One slot is back at the start and holds the last 2048 samples in order.
        const auto atZero = (engine.getSlotWritePosition (0) == 0) + (engine.getSlotWritePosition (1) == 0);
        EXPECT_EQ (atZero, 1);

        const auto& frames = engine.getAssembledFrames();

        // The step of 97 shares no factor with the power-of-two sizes, so the 22 indices checked
        // fall at varied offsets within blocks and hops.
        for (int g = 0; g < 2; ++g)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 2048; i += 97)
                {
                    const auto time = t - 2048 + i;
                    const auto expected = time < 0 ? 0.0f : ramp (time, g, c);
                    ASSERT_EQ (frames[(size_t) g].getSample (c, i), expected) << "hop " << hopIndex << " i " << i;
                }

        // Without this request for another frame, the next hop need not be assembled and the
        // comparison could see old frames.
        engine.consumeFrame();
    }
}

// Hops are still taken from the FIFO while the engine is off, but their content is silence. Two
// hops cover the full window of 2048 and the ramp is never zero, so the zeros cannot come from the
// pushed audio.
TEST_F (FftEngine, WhileOffEnabledGroupsReceiveZeros)
{
    start ({ 2, 2 }, false);
    EXPECT_FALSE (engine.isThreadRunning());

    for (int hopIndex = 0; hopIndex < 2; ++hopIndex)
    {
        fftPush (engine, buffers, 1024, 512, t, ramp);
        ASSERT_EQ (engine.drain(), 1);
    }

    for (const auto& frame : engine.getAssembledFrames())
        for (int c = 0; c < frame.getNumChannels(); ++c)
            EXPECT_EQ (frame.getMagnitude (c, 0, frame.getNumSamples()), 0.0f);
}

TEST_F (FftEngine, APushLongerThanTheBuffersTakesOnlyWhatTheyHold)
{
    start();

    // The host announced 512 but sends 4096: only the buffers' 512 samples exist.
    engine.pushAudio (buffers, 4096);
    // 512 samples are short of the 1024 hop. Had the claimed 4096 been counted, this step would
    // already have processed a hop; the next 512 complete exactly one.
    EXPECT_EQ (engine.analysisStep(), FftManualEngine::StepResult::waitingForData);

    engine.pushAudio (buffers, 512);
    EXPECT_EQ (engine.analysisStep(), FftManualEngine::StepResult::processed);
}

TEST_F (FftEngine, SettersAreClampedToWhatTheEngineCanRun)
{
    start();

    struct Case
    {
        // Setter and getter are paired as closures over the fixture's engine, so one loop can
        // check unrelated settings. The rows run in order on the same engine and each leaves its
        // value behind.
        std::function<void()> set;
        std::function<int()> get;
        int expected;
    };
    const std::vector<Case> cases {
        // clang-format off
        { [&] { engine.setFftOrder (30); },        [&] { return engine.getFftSize(); },    1 << VtFftProcessor::maxFftOrder },
        { [&] { engine.setFftOrder (-2); },        [&] { return engine.getFftSize(); },    1 << VtFftProcessor::minFftOrder },
        { [&] { engine.setWindowType (99); },      [&] { return engine.getWindowType(); }, 7 },
        { [&] { engine.setWindowType (-1); },      [&] { return engine.getWindowType(); }, 0 },
        { [&] { engine.setOverlapOrder (40); },    [&] { return engine.getOverlapOrder(); }, VtFftProcessor::maxOverlapOrder },
        { [&] { engine.setOverlapOrder (-5); },    [&] { return engine.getOverlapOrder(); }, 0 },
        // clang-format on
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        cases[i].set();
        // Read straight after the setter with no handshake in between: these getters report the
        // clamped request, whereas getHop and getNumSlots keep the applied state until the timer
        // has run.
        EXPECT_EQ (cases[i].get(), cases[i].expected) << "case " << i;
    }

    // An overlap above N is applied as N slots, one sample apart: the hop never reaches 0.
    engine.setFftOrder (VtFftProcessor::minFftOrder);
    engine.setOverlapOrder (VtFftProcessor::maxOverlapOrder);
    handshake();
    EXPECT_EQ (engine.getHop(), 1);
    EXPECT_EQ (engine.getNumSlots(), 1 << VtFftProcessor::minFftOrder);

    // With a hop of 1, each of the 8 samples completes a hop of its own, hence 8 from drain.
    fftPush (engine, buffers, 8, 8, t, ramp);
    EXPECT_EQ (engine.drain(), 8);
}

// The largest window with the largest overlap asked for: unbounded, 2^15 slots of
// 2^15 samples per channel would be gigabytes allocated on the message thread.
TEST_F (FftEngine, TheLargestSettingsStayWithinMemory)
{
    start();
    engine.setFftOrder (15);
    engine.setOverlapOrder (15);
    // The sizes are allocated only when the request is applied, so without the handshake the slot
    // and hop checks would still see the old layout.
    handshake();

    EXPECT_EQ (engine.getFftSize(), 1 << 15);
    EXPECT_EQ (engine.getNumSlots(), 1 << VtFftProcessor::maxOverlapOrder);
    EXPECT_EQ (engine.getHop(), (1 << 15) >> VtFftProcessor::maxOverlapOrder);
}

// An absurd announced block size must neither overflow the FIFO's capacity
// (twice the block) nor size the caller's buffers to match.
TEST_F (FftEngine, TheAnnouncedBlockSizeIsBounded)
{
    struct Case
    {
        const char* name;
        int announced;
        int expectedBlock;
    };
    // From 2^30 upwards, doubling the block no longer fits an int, so the limit has to act before
    // the capacity is computed. A negative size becomes 0 rather than a huge unsigned length.
    const Case cases[] {
        { "ordinary", 4096, 4096 },
        { "at the limit", VtFftProcessor::maxBlockSizeLimit, VtFftProcessor::maxBlockSizeLimit },
        { "2^30", 1 << 30, VtFftProcessor::maxBlockSizeLimit },
        { "largest int", std::numeric_limits<int>::max(), VtFftProcessor::maxBlockSizeLimit },
        { "negative", -5, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FftManualEngine caseEngine;
        FftChartBuilderDouble caseBuilder { &caseEngine };
        std::vector<juce::AudioBuffer<float>> caseBuffers;
        caseEngine.setChartBuilder (&caseBuilder);
        caseEngine.prepare (48000.0, fftLayout ({ 1 }, 48000, c.announced), caseBuffers);
        caseEngine.setActive (true);
        caseEngine.timerCallback();

        ASSERT_EQ (caseBuffers.size(), 1u);
        EXPECT_EQ (caseBuffers[0].getNumSamples(), c.expectedBlock);
        // The hop sets the lower bound: the negative case has a block of 0 and still gets 2 * 1024
        // = 2048 samples, enough for a hop to complete.
        EXPECT_EQ (caseEngine.getFifoCapacity(), 2 * juce::jmax (caseEngine.getHop(), c.expectedBlock));
        caseEngine.setChartBuilder (nullptr);
    }
}

TEST_F (FftEngine, FftSizeChangedWhileOffWaitsForTheNextActivation)
{
    start();
    engine.setActive (false);
    engine.timerCallback();
    EXPECT_FALSE (engine.isThreadRunning());
    EXPECT_FALSE (engine.isAnyPartyPaused());

    // The audio and editor sides acknowledge; the stopped analysis thread cannot.
    engine.setFftOrder (12);
    engine.pushAudio (buffers, 0);
    engine.consumeFrame();
    engine.timerCallback();
    EXPECT_TRUE (engine.isReconfigurationPending());
    // The hop shows the applied layout, still 2048 / 2, although a size of 4096 has been
    // requested.
    EXPECT_EQ (engine.getHop(), 1024);

    engine.setActive (true);
    // One tick is enough to apply the waiting size and start the thread; no further push or
    // consumeFrame is needed. The hop becomes 4096 / 2 = 2048.
    engine.timerCallback();
    EXPECT_EQ (engine.getHop(), 2048);
    EXPECT_EQ (builder.lastFftSize, 4096);
    EXPECT_TRUE (engine.isThreadRunning());
}

TEST_F (FftEngine, APrepareWithAnotherGroupCountRebuildsListsAndPlots)
{
    start();
    // The engine takes ownership of the plot. The test never deletes it and uses the alive counter
    // to see when the engine does.
    engine.setFilterSpectralPlot (new FftCountingPlot(), 0);
    feed (1024, ramp);
    ASSERT_EQ (FftCountingPlot::alive.load(), 1);

    // Same count: the real plot stays and is updated for the new rate.
    auto* plot = dynamic_cast<FftCountingPlot*> (engine.getFilterSpectralPlot());
    // The cast gives null if a flat plot has taken the place of the counting one, so this also
    // proves which kind is installed.
    ASSERT_NE (plot, nullptr);
    const auto computed = plot->computeCalls.load();
    engine.prepare (44100.0, fftLayout ({ 2, 2 }, 44100), buffers);
    engine.timerCallback();
    EXPECT_EQ (engine.getFilterSpectralPlot(), plot);
    EXPECT_GT (plot->computeCalls.load(), computed);

    // Another count: every group starts again with a flat plot.
    engine.prepare (48000.0, fftLayout ({ 1, 2, 2 }), buffers);
    engine.timerCallback();
    // The old plot has been deleted by now, so the pointer taken above must not be used from here
    // on.
    EXPECT_EQ (FftCountingPlot::alive.load(), 0);
    EXPECT_EQ (engine.getNumChannelGroups(), 3);
    ASSERT_EQ (engine.getFilterSpectralPlots().size(), 3);

    for (auto* p : engine.getFilterSpectralPlots())
        EXPECT_EQ (p->isFlat, 1);

    feed (1024, ramp);
    const auto& frames = engine.getAssembledFrames();
    ASSERT_EQ (frames.size(), 3u);
    EXPECT_EQ (frames[0].getNumChannels(), 1);
    EXPECT_EQ (frames[2].getNumChannels(), 2);
    // The last index holds the newest sample. Group 2, channel 1 has the offset 500000, which no
    // other channel shares, so a frame list built in the wrong order would fail here.
    EXPECT_EQ (frames[2].getSample (1, 2047), ramp (t - 1, 2, 1));
}

namespace
{
// A real engine whose analysis thread runs on its own.
struct FftEngineThread : ::testing::Test
{
    VtFftProcessor engine;
    FftChartBuilderDouble builder { &engine };
    std::vector<juce::AudioBuffer<float>> buffers;

    // The tick is called by hand because it is what applies the request and starts the thread, and
    // no message loop has to run for it. If the assertion fails, the test body is skipped.
    void SetUp() override
    {
        engine.setChartBuilder (&builder);
        engine.prepare (48000.0, fftLayout ({ 2, 2 }), buffers);
        engine.setActive (true);
        engine.timerCallback();
        ASSERT_TRUE (engine.isThreadRunning());
    }

    // Members are destroyed in reverse order, so the builder goes before the engine, whose thread
    // may still be running. Detaching it here keeps the engine from reaching a destroyed object.
    void TearDown() override { engine.setChartBuilder (nullptr); }
};
} // namespace

TEST_F (FftEngineThread, DeactivationStopsTheThreadAndClearsTheHandshake)
{
    engine.setActive (false);
    // Taken after setActive so that it times the tick alone, which must not hold up the message
    // thread for a second while the analysis thread ends.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    engine.timerCallback();

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
    EXPECT_FALSE (engine.isThreadRunning());
    EXPECT_FALSE (engine.isReconfigurationPending());
    EXPECT_FALSE (engine.isAnyPartyPaused());
}

TEST_F (FftEngineThread, ASineReachesTheDisplayThroughTheAnalysisThread)
{
    juce::int64 t = 0;
    bool seen = false;
    std::size_t allocations = 0, locks = 0;

    // Polls because the analysis thread runs at its own pace. Two pushes of 512 make a hop; 600
    // rounds with 2 ms of sleep bound the wait, and the loop ends at the first correct reading.
    for (int round = 0; round < 600 && ! seen; ++round)
    {
        {
            // The push plays the audio thread, waking the analysis thread as it goes.
            ScopedLockCounter lockCounter;
            ScopedAllocationCounter counter;
            fftPush (engine, buffers, 512, 512, t, [] (juce::int64 s, int, int) { return fftSine (s, 64, 2048); });
            // Both counts are read inside the block, so the sleep and consumeFrame, which play no
            // part in the audio thread's work, stay out of the totals.
            allocations += counter.getCount();
            locks += lockCounter.getCount();
        }
        juce::Thread::sleep (2);
        engine.consumeFrame();
        // The emptiness checks come first because no row exists until a frame has been drawn. Bin
        // 64 must then read within 0.05 dB of 0.
        seen = ! builder.rows.empty() && ! builder.rows[1].empty() && std::abs (builder.dbAt (1, 64)) < 0.05f;
    }

    EXPECT_TRUE (seen);
    EXPECT_EQ (allocations, 0u);
    // Locks cannot be counted in every build; where they cannot, a zero would mean nothing, so the
    // check is left out.
    if (ScopedLockCounter::isAvailable())
        EXPECT_EQ (locks, 0u);
}
