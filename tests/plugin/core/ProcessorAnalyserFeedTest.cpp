#include "support/AllocationCounter.h"
#include "support/FakeClock.h"
#include "support/FftTestDoubles.h"
#include "support/LockCounter.h"
#include "support/ProcessorFixture.h"

#include <chrono>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct ProcessorAnalyserFeed : ProcessorFixture
{
    juce::MidiBuffer midi;
    kvqtest::FftChartBuilderDouble builder;
    // Stands still: the engine resets a stream whose frames it has waited
    // for too long, which a loaded machine's scheduling would otherwise decide.
    FakeClock clock;

    void TearDown() override
    {
        engine().setChartBuilder (nullptr);
        ProcessorFixture::TearDown();
    }

    juce::VtFftProcessor& engine() { return processor->getAnalysisEngine(); }

    void prepare (int ins, int outs, int maxBlock = blockSize)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->prepareToPlay (sampleRate, maxBlock);
    }

    /** Attaches the builder double and applies the first settings: the analysis
        thread runs from here on. */
    void startAnalyser()
    {
        builder.engine = &engine();
        engine().setClock (clock);
        engine().setChartBuilder (&builder);
        engine().setActive (true);
        engine().timerCallback();
    }

    void setAnalyserChannel (int choice)
    {
        store().setNonAutomatableValue (nullptr, ANALYSER_CHANNEL, choice);
        settle (*processor);
    }

    /** Takes frames until the one the last pushed hop completes arrives: frames
        alternate between the two result halves, so a new one shows as a switch. */
    bool waitForNextFrame()
    {
        const auto* before = builder.lastFrame;
        // Only ends a failing wait: a frame that comes, comes however slowly.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (std::chrono::steady_clock::now() < deadline)
        {
            engine().consumeFrame();

            if (builder.lastFrame != before)
                return true;

            juce::Thread::yield();
        }

        return false;
    }

    /** Applies a pending reconfiguration once the audio side (the blocks just
        processed), the editor side and the analysis thread have paused. */
    bool applyReconfiguration()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        engine().consumeFrame();

        while (! engine().areAllPartiesPaused() && std::chrono::steady_clock::now() < deadline)
            juce::Thread::yield();

        engine().timerCallback();
        return ! engine().isReconfigurationPending();
    }
};
} // namespace

TEST_F (ProcessorAnalyserFeed, AnalyserChannelPicksTheAnalysedGroups)
{
    struct Case
    {
        int choice;
        bool input, output;
    };
    const Case cases[] { { 0, true, false }, { 1, false, true }, { 2, true, true }, { 3, false, false } };

    for (auto c : cases)
    {
        setAnalyserChannel (c.choice);
        prepare (2, 2);
        ASSERT_EQ (engine().getNumChannelGroups(), 2);
        EXPECT_EQ (engine().isGroupEnabled (0), c.input) << "ANALYSER CHANNEL " << c.choice << ", input";
        EXPECT_EQ (engine().isGroupEnabled (1), c.output) << "ANALYSER CHANNEL " << c.choice << ", output";
    }
}

TEST_F (ProcessorAnalyserFeed, GroupsTakeTheChannelCountsOfTheBuses)
{
    struct Case
    {
        int ins, outs;
    };

    for (auto c : { Case { 1, 2 }, Case { 2, 2 }, Case { 1, 1 } })
    {
        prepare (c.ins, c.outs);
        const auto& buffers = processor->getAnalyserBuffers();
        ASSERT_EQ (buffers.size(), 2u);
        EXPECT_EQ (buffers[0].getNumChannels(), c.ins) << c.ins << " in, " << c.outs << " out";
        EXPECT_EQ (buffers[1].getNumChannels(), c.outs) << c.ins << " in, " << c.outs << " out";
        EXPECT_EQ (buffers[1].getNumSamples(), blockSize);
    }

    // Mono in: only the input's channel reaches group 0, the output keeps both.
    prepare (1, 2);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 3, 0.5f);
    processor->processBlock (block, midi);

    EXPECT_FLOAT_EQ (processor->getAnalyserBuffers()[0].getSample (0, 3), 0.5f);
}

TEST_F (ProcessorAnalyserFeed, InputIsAnalysedBeforeTheFiltersAndOutputAfterThem)
{
    // 93.75 Hz is bin 4 at 48 kHz with N 2048; the high-pass at 250 Hz, 24 dB/oct,
    // takes it down by 34.25 dB.
    edit (*processor, HPF_FREQUENCY, 250.0f);
    edit (*processor, HPF_SLOPE, 1.0f);
    edit (*processor, HPF_ENGAGE, 1.0f);
    prepare (2, 2);
    startAnalyser();

    juce::AudioBuffer<float> block (2, blockSize);
    juce::int64 t = 0;

    // A second of audio lets the filter settle; every hop's frame is taken before
    // the next hop is pushed, so no sample is dropped.
    for (int hop = 0; hop < 48; ++hop)
    {
        for (int b = 0; b < 1024 / blockSize; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++t)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, kvqtest::fftSine (t, 4.0, 2048));

            processor->processBlock (block, midi);
        }

        ASSERT_TRUE (waitForNextFrame()) << "hop " << hop;
    }

    EXPECT_NEAR (builder.dbAt (0, 4), 0.0f, 0.02f) << "input group";
    EXPECT_NEAR (builder.dbAt (1, 4), -34.25f, 0.05f) << "output group";
}

TEST_F (ProcessorAnalyserFeed, OversizedBlocksAreCutToTheBuffers)
{
    prepare (2, 2, 256);
    startAnalyser();

    // Twice the announced length and two channels more than the analyser buffers.
    juce::AudioBuffer<float> block (4, 512);

    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f * (float) (c + 1), 512);

    processor->processBlock (block, midi);

    const auto& buffers = processor->getAnalyserBuffers();
    ASSERT_EQ (buffers[0].getNumSamples(), 256);
    EXPECT_FLOAT_EQ (buffers[0].getSample (1, 255), 0.5f) << "the input side is copied before the filters";
}

TEST_F (ProcessorAnalyserFeed, AudioThreadNeitherAllocatesNorLocksWhileTheAnalyserRuns)
{
    prepare (2, 2);
    startAnalyser();

    juce::AudioBuffer<float> block (2, blockSize);
    std::size_t allocations = 0, locks = 0;

    const auto processSome = [&] {
        for (int b = 0; b < 16; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, kvqtest::fftSine (b * blockSize + i, 7.0, 2048));

            ScopedLockCounter lockCounter;
            ScopedAllocationCounter counter;
            processor->processBlock (block, midi);
            allocations += counter.getCount();
            locks += lockCounter.getCount();
        }

        engine().consumeFrame();
    };

    processSome();

    // A new FFT size is applied while blocks keep coming.
    engine().setFftOrder (12);
    processSome();
    ASSERT_TRUE (applyReconfiguration());
    processSome();
    EXPECT_EQ (engine().getHop(), 2048) << "N 4096 in use";

    // And a new prepare from the host.
    prepare (2, 2);
    ASSERT_TRUE (applyReconfiguration());
    processSome();

    EXPECT_EQ (allocations, 0u);

    if (ScopedLockCounter::isAvailable())
    {
        EXPECT_EQ (locks, 0u);
    }
}

TEST_F (ProcessorAnalyserFeed, BeforePrepareTheFeedDoesNothing)
{
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    processor->processBlock (block, midi);

    EXPECT_TRUE (processor->getAnalyserBuffers().empty());
    EXPECT_EQ (engine().getNumChannelGroups(), 0);
}
