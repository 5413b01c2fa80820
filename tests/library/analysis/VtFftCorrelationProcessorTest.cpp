/*
 * Drives a correlation front end that cuts pushed audio into overlapping frames of N samples, N /
 * K apart, and hands them to a reader. A frame takes requestFrame(), pushAudio(), analysisStep()
 * and then getFrame(). Setters check a value at once but leave it pending: reader, producer and
 * analysis thread acknowledge the pause through those same first three calls, and timerCallback()
 * then applies the change. Up to the last two, the tests make these calls by hand on one thread,
 * so the order is exact; the last two run the real analysis thread and poll it with a limit.
 */
#include "support/TestPrinters.h"
#include "library/analysis/VtFftCorrelationProcessor.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// The loop turned by hand; it counts as a running thread in the handshake.
struct HandCorrelation : juce::VtFftCorrelationProcessor
{
    using VtFftCorrelationProcessor::analysisStep;
    using VtFftCorrelationProcessor::StepResult;
    using VtFftCorrelationProcessor::VtFftCorrelationProcessor;
    bool analysisThreadRunning() const override { return true; }

    // Every party pauses, then the timer ticks once.
    void applyNow()
    {
        // The block has one sample but 0 are pushed, so the producer acknowledges without adding
        // audio. The tick has to come last, as it applies the pending settings once all three
        // parties have paused.
        juce::AudioBuffer<float> none (numChannelsForTest, 1);
        pushAudio (none, 0);
        requestFrame();
        analysisStep();
        timerCallback();
    }

    int numChannelsForTest = 2;
};

// Channel c of sample t carries t + 1 + 1000 c, so a frame shows which samples it holds.
juce::AudioBuffer<float> ramp (juce::int64 start, int numSamples, int channels = 2)
{
    // The + 1 keeps pushed samples away from 0, so a 0 in a frame marks a position before the
    // first push. For example ramp (64, 32) starts with 65 on channel 0 and 1065 on channel 1;
    // such small whole numbers are exact in float and can be compared for equality.
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, (float) (start + i + 1 + 1000 * c));
    return b;
}

TEST (FftCorrelation, EachHandedFrameIsTheNewestNSamplesInOrder)
{
    constexpr int n = 64;
    for (int k : { 1, 2, 16 })
    {
        HandCorrelation p (2, 32);
        ASSERT_TRUE (p.setFftSize (n));
        ASSERT_TRUE (p.setOverlap (k));
        p.applyNow();
        ASSERT_EQ (p.getHop(), n / k) << "K " << k;
        ASSERT_FALSE (p.isReconfigurationPending()) << "K " << k;

        const auto hop = n / k;
        juce::int64 written = 0;

        // 3 K + 2 hops carry the stream past three whole frame lengths, so the slots wrap
        // repeatedly: K 16 takes 50 steps of 4 samples, 200 in all.
        for (int step = 1; step <= 3 * k + 2; ++step)
        {
            ASSERT_TRUE (p.requestFrame());
            p.pushAudio (ramp (written, hop), hop);
            written += hop;
            ASSERT_EQ (p.analysisStep(), HandCorrelation::StepResult::processed) << "K " << k << " step " << step;
            ASSERT_TRUE (p.isFrameReady());

            const auto& frame = p.getFrame();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // Until N samples have arrived, the front of the frame is silence. For K 2
                    // after step 1, written is 32: position 0 gives t = -32 and expects 0,
                    // position 32 gives t = 0 and expects 1 on channel 0 and 1001 on channel 1.
                    const auto t = written - n + i; // sample held at position i
                    const auto expected = t < 0 ? 0.0f : (float) (t + 1 + 1000 * c);
                    ASSERT_EQ (frame.getSample (c, i), expected) << "K " << k << " step " << step << " channel " << c << " position " << i;
                }
        }
        EXPECT_EQ (p.analysisStep(), HandCorrelation::StepResult::waitingForData) << "K " << k << ": one hop per step";
    }
}

TEST (FftCorrelation, HandOffAlternatesTheHalves)
{
    HandCorrelation p (2, 32);
    p.setFftSize (16);
    p.setOverlap (1);
    p.applyNow();

    std::vector<const juce::AudioBuffer<float>*> halves;
    // N 16 with K 1 makes one push complete one frame. Three frames are the fewest that show both
    // the change of half and the return to the first.
    for (int i = 0; i < 3; ++i)
    {
        p.requestFrame();
        p.pushAudio (ramp (16 * i, 16), 16);
        p.analysisStep();
        halves.push_back (&p.getPublishedHalf());
    }
    EXPECT_NE (halves[0], halves[1]);
    EXPECT_EQ (halves[0], halves[2]);
    EXPECT_EQ (halves[0]->getNumSamples(), 32) << "2N per channel";
}

TEST (FftCorrelation, SettersRejectSizesAndOverlapsThatCannotWork)
{
    HandCorrelation p;
    struct Case
    {
        int size;
        bool ok;
    };
    for (auto c : { Case { 8, true }, Case { 65536, true }, Case { 4, false }, Case { 131072, false },
                    Case { 1000, false }, Case { 0, false }, Case { -8, false } })
        EXPECT_EQ (p.setFftSize (c.size), c.ok) << "size " << c.size;

    // The overlap is checked against the requested size, since no applyNow() runs here. At N 64 an
    // overlap of 64 still leaves a hop of 64 / 64 = 1 sample.
    p.setFftSize (64);
    for (auto c : { Case { 1, true }, Case { 64, true }, Case { 0, false }, Case { 65, false }, Case { -1, false } })
        EXPECT_EQ (p.setOverlap (c.size), c.ok) << "overlap " << c.size;

    EXPECT_FALSE (p.setWindowType (8));
    EXPECT_FALSE (p.setWindowType (-1));
    EXPECT_EQ (p.getFftSize(), 64);
    EXPECT_EQ (p.getOverlap(), 64);
}

TEST (FftCorrelation, ASizeChangeAloneRebuildsSlotsFifoAndWindowInOneTick)
{
    HandCorrelation p (2, 100);
    p.setFftSize (256);
    p.setOverlap (4);
    p.setWindowType ((int) juce::dsp::WindowingFunction<float>::blackman);
    p.applyNow();
    ASSERT_EQ (p.getHop(), 64);

    // K stays 4, so the slot count is the same before and after; the slots must still be rebuilt
    // because N, and with it the hop, grows from 64 to 512.
    ASSERT_TRUE (p.setFftSize (2048));
    p.applyNow();

    EXPECT_EQ (p.getAppliedFftSize(), 2048);
    EXPECT_EQ (p.getNumSlots(), 4);
    EXPECT_EQ (p.getHop(), 512);
    EXPECT_EQ (p.getFifoCapacity(), 1024) << "2 x max (hop, block)";
    // Write positions are staggered by one hop (0, 512, 1024, 1536), so slot 3 needs just 512 more
    // samples to be full, and after it one slot fills per hop.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (p.getSlotWritePosition (k), k * 512) << "slot " << k;
    ASSERT_EQ (p.getWindow().size(), 2048);
    float sum = 0.0f;
    for (auto v : p.getWindow())
        sum += v;
    EXPECT_NEAR (sum, 2048.0f, 0.1f);
    EXPECT_EQ (p.getFftOrder(), 11);

    // A smaller size later keeps at least one sample per hop.
    p.setOverlap (2048);
    // The overlap of 2048 was valid for N 2048; applying N 8 cuts it to 8 slots, which gives the
    // hop 8 / 8 = 1.
    ASSERT_TRUE (p.setFftSize (8));
    p.applyNow();
    EXPECT_EQ (p.getHop(), 1);
    EXPECT_EQ (p.getNumSlots(), 8);
}

TEST (FftCorrelation, TimerWaitsForTheThirdAcknowledgement)
{
    enum Party
    {
        producer,
        reader,
        thread
    };
    for (int missing : { producer, reader, thread })
    {
        HandCorrelation p;
        juce::AudioBuffer<float> none (2, 1);
        p.setWindowType (0);

        if (missing != producer) p.pushAudio (none, 0);
        if (missing != reader) p.requestFrame();
        if (missing != thread) p.analysisStep();

        for (int tick = 0; tick < 3; ++tick)
            p.timerCallback();
        EXPECT_TRUE (p.isReconfigurationPending()) << "party " << missing;
        EXPECT_TRUE (p.isTimerRunning()) << "party " << missing;
        // Entry 1 lies at the edge of the table, where Hann is close to 0 and the rectangular
        // window is exactly 1, so it tells which of them is installed.
        EXPECT_NE (p.getWindow()[1], 1.0f) << "party " << missing << ": still the Hann table";

        if (missing == producer) p.pushAudio (none, 0);
        if (missing == reader) p.requestFrame();
        if (missing == thread) p.analysisStep();
        p.timerCallback();
        EXPECT_FALSE (p.isReconfigurationPending()) << "party " << missing;
        EXPECT_FALSE (p.isTimerRunning()) << "party " << missing;
        EXPECT_EQ (p.getWindow()[1], 1.0f) << "party " << missing << ": the rectangular table is in";
    }
}

TEST (FftCorrelation, PausedPartiesTakeNoAudioAndHandNothing)
{
    HandCorrelation p (2, 64);
    p.setFftSize (64);
    p.setOverlap (1);
    p.applyNow();

    p.setWindowType (0);
    EXPECT_FALSE (p.requestFrame()) << "the reader pauses";
    // A whole hop at N 64 and K 1, enough for a frame had it been queued; the push counts as the
    // producer's acknowledgement instead, as the refused request did for the reader.
    p.pushAudio (ramp (0, 64), 64);
    EXPECT_EQ (p.analysisStep(), HandCorrelation::StepResult::paused);
    p.timerCallback();

    EXPECT_EQ (p.analysisStep(), HandCorrelation::StepResult::waitingForData) << "the paused producer's block was dropped";
}

TEST (FftCorrelation, SwitchingOffWaitsForTheThreadsAcknowledgement)
{
    HandCorrelation p;
    p.setActive (true);
    p.timerCallback();
    EXPECT_TRUE (p.isActive());

    p.setActive (false); // releases producer and reader, not a running thread
    p.timerCallback();
    EXPECT_TRUE (p.isReconfigurationPending()) << "no switch before the thread paused";

    p.analysisStep();
    p.timerCallback();
    EXPECT_FALSE (p.isReconfigurationPending());
    EXPECT_FALSE (p.isActive());
}

// The real thread: switched on and off by the timer's ticks (called by hand),
// frames awaited with a bound.
TEST (FftCorrelation, RealThreadHandsFramesAndStops)
{
    juce::VtFftCorrelationProcessor p (2, 256);
    p.setFftSize (256);
    p.setOverlap (1);
    p.setActive (true);
    p.timerCallback();
    ASSERT_TRUE (p.isThreadRunning());

    ASSERT_TRUE (p.requestFrame());
    p.pushAudio (ramp (0, 256), 256);
    for (int i = 0; i < 5000 && ! p.isFrameReady(); ++i)
        juce::Thread::yield(), p.wait (1);
    ASSERT_TRUE (p.isFrameReady()) << "no frame handed over";
    EXPECT_EQ (p.getFrame().getSample (0, 255), 256.0f);
    EXPECT_EQ (p.getFrame().getSample (1, 0), 1001.0f);

    p.setActive (false);
    // The tick is repeated because the switch can be applied no earlier than the thread's own
    // pause, which may come after several ticks.
    for (int i = 0; i < 5000 && p.isReconfigurationPending(); ++i)
    {
        p.timerCallback();
        if (p.isReconfigurationPending())
            p.wait (1);
    }
    EXPECT_FALSE (p.isReconfigurationPending()) << "the thread never paused";
    EXPECT_FALSE (p.isThreadRunning());
}

// The producer keeps pushing while the thread fills the slots and the reader
// takes frames. Block k carries the value k + 1 (channel 1 adds 1000), so a
// handed frame holds non-decreasing values however many blocks were dropped,
// and a frame mixing a newer hop before an older one is caught.
TEST (FftCorrelation, PushesWhileTheThreadReadsHandFramesInOrder)
{
    juce::VtFftCorrelationProcessor p (2, 128);
    p.setFftSize (256);
    p.setOverlap (4);
    p.setActive (true);
    p.timerCallback();
    ASSERT_TRUE (p.isThreadRunning());

    std::atomic<bool> stop { false };
    std::thread producer ([&] {
        juce::AudioBuffer<float> block (2, 128);

        for (int k = 0; ! stop.load(); ++k)
        {
            juce::FloatVectorOperations::fill (block.getWritePointer (0), (float) (k + 1), 128);
            juce::FloatVectorOperations::fill (block.getWritePointer (1), (float) (k + 1001), 128);
            p.pushAudio (block, 128);
            std::this_thread::yield();
        }
    });

    int framesChecked = 0;
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 120000.0; // ends a hung run only

    while (framesChecked < 50 && juce::Time::getMillisecondCounterHiRes() < giveUp)
    {
        if (! p.requestFrame())
            break;

        while (! p.isFrameReady() && juce::Time::getMillisecondCounterHiRes() < giveUp)
            std::this_thread::yield();

        if (! p.isFrameReady())
            break;

        const auto& f = p.getFrame();

        // Equal neighbours are expected inside a block. Zeros from before the first push come
        // first and also pass, being below the smallest pushed value, 1.
        for (int i = 1; i < f.getNumSamples(); ++i)
            ASSERT_LE (f.getSample (0, i - 1), f.getSample (0, i)) << "frame " << framesChecked << " sample " << i;

        // Positions not yet filled are 0 on both channels, without the offset of 1000, so they are
        // skipped.
        for (int i = 0; i < f.getNumSamples(); ++i)
            if (f.getSample (0, i) != 0.0f)
                ASSERT_EQ (f.getSample (1, i), f.getSample (0, i) + 1000.0f) << "frame " << framesChecked << " sample " << i;

        ++framesChecked;
    }

    stop = true;
    producer.join();
    EXPECT_EQ (framesChecked, 50) << "frames stopped coming";

    p.setActive (false);
    while (p.isReconfigurationPending() && juce::Time::getMillisecondCounterHiRes() < giveUp)
    {
        p.timerCallback();
        std::this_thread::yield();
    }
    EXPECT_FALSE (p.isThreadRunning());
}
} // namespace
