#include "support/FftEngineFixture.h"
#include "support/FakeClock.h"

#include "library/analysis/VtDummyFilterSpectralPlot.h"

using namespace kvqtest;
using juce::VtFftProcessor;

namespace
{
using FftHandOff = FftEngineFixture;

float tone (juce::int64 t, int, int) { return fftSine (t, 64, 2048); }
}

TEST_F (FftHandOff, FramesAlternateBetweenTheHalvesAcrossReconfigurations)
{
    start();

    // Before any frame is taken the display sees the second half, on the floor line.
    engine.consumeFrame();
    auto* second = builder.lastFrame;
    EXPECT_FLOAT_EQ (builder.rows[0][10], 1000.0f);

    fftPush (engine, buffers, 1024, 512, t, tone);
    ASSERT_EQ (engine.analysisStep(), FftManualEngine::StepResult::processed);
    engine.consumeFrame();
    auto* first = builder.lastFrame;
    EXPECT_NE (first, second);

    // The next frame goes to the other half, even after a reconfiguration.
    engine.setFftOrder (12);
    handshake();
    fftPush (engine, buffers, 2048, 512, t, tone);
    ASSERT_EQ (engine.analysisStep(), FftManualEngine::StepResult::processed);
    engine.consumeFrame();
    EXPECT_EQ (builder.lastFrame, second);

    fftPush (engine, buffers, 2048, 512, t, tone);
    ASSERT_EQ (engine.analysisStep(), FftManualEngine::StepResult::processed);
    engine.consumeFrame();
    EXPECT_EQ (builder.lastFrame, first);
}

TEST_F (FftHandOff, OnlyARequestedFrameIsComputed)
{
    start();

    // Two hops arrive before the display asks again: the second is not analysed,
    // so the display gets the first frame (half silence), not the newest.
    for (int hopIndex = 0; hopIndex < 2; ++hopIndex)
    {
        fftPush (engine, buffers, 1024, 512, t, tone);
        EXPECT_EQ (engine.drain(), 1);
    }

    engine.consumeFrame();
    EXPECT_LT (builder.dbAt (0, 64), -1.0f);

    fftPush (engine, buffers, 1024, 512, t, tone);
    engine.drain();
    engine.consumeFrame();
    EXPECT_NEAR (builder.dbAt (0, 64), 0.0f, 0.01f);
}

TEST_F (FftHandOff, TheDisplayFallsToTheFloorAfterTwelveMissesAndEnoughTime)
{
    struct Case
    {
        double msAtTwelfth;
        bool resetAtTwelfth;
    };

    // At N 2048 and 48 kHz two hops are 43 ms, so 200 ms decides.
    for (auto c : { Case { 250.0, true }, Case { 100.0, false } })
    {
        FftManualEngine e;
        FftChartBuilderDouble b { &e };
        std::vector<juce::AudioBuffer<float>> bufs;
        FakeClock clock { 0.0 };
        e.setClock (clock);
        e.setChartBuilder (&b);
        e.prepare (48000.0, fftLayout ({ 2, 2 }), bufs);
        e.setActive (true);
        e.timerCallback();

        juce::int64 time = 0;

        for (int block = 0; block < 4; ++block)
        {
            fftPush (e, bufs, 512, 512, time, tone);

            while (e.analysisStep() == FftManualEngine::StepResult::processed)
                e.consumeFrame();
        }

        const auto shown = b.rows[0];
        ASSERT_LT (shown[64], 1.0f);

        for (int miss = 1; miss <= 11; ++miss)
        {
            clock.advance (10.0);
            e.consumeFrame();
            ASSERT_EQ (b.rows[0], shown) << "miss " << miss;
        }

        // Audio waiting in the FIFO shows whether it was emptied.
        fftPush (e, bufs, 1024, 512, time, tone);
        clock.set (c.msAtTwelfth);
        e.consumeFrame();

        EXPECT_EQ (b.rows[0][64] == 1000.0f, c.resetAtTwelfth);

        if (c.resetAtTwelfth)
        {
            EXPECT_EQ (e.analysisStep(), FftManualEngine::StepResult::waitingForData);

            // Disarmed: later misses change nothing until a frame is taken.
            fftPush (e, bufs, 1024, 512, time, tone);
            clock.advance (1000.0);
            e.consumeFrame();
            EXPECT_EQ (e.analysisStep(), FftManualEngine::StepResult::processed);
        }
        else
        {
            clock.set (400.0);
            e.consumeFrame();
            EXPECT_FLOAT_EQ (b.rows[0][64], 1000.0f);
            EXPECT_EQ (e.analysisStep(), FftManualEngine::StepResult::waitingForData);
        }

        e.setChartBuilder (nullptr);
    }
}

TEST_F (FftHandOff, AttachingAndDetachingTheChartBuilder)
{
    start();
    ASSERT_TRUE (engine.isThreadRunning());
    const auto prepares = builder.prepareCalls;

    engine.setChartBuilder (&builder);
    EXPECT_EQ (builder.prepareCalls, prepares);

    engine.setChartBuilder (nullptr);
    EXPECT_FALSE (engine.isThreadRunning());
    EXPECT_EQ (engine.getChartBuilder(), nullptr);

    engine.setGroupEnabled (1, false);
    builder.visible.clear();
    engine.setChartBuilder (&builder);
    EXPECT_TRUE (engine.isThreadRunning());
    EXPECT_EQ (builder.prepareCalls, prepares + 1);
    EXPECT_EQ (builder.visible, (std::vector<bool> { true, false }));

    // Frames flow again once the parties have been through a handshake.
    EXPECT_TRUE (engine.isReconfigurationPending());
    handshake();
    feed (2048, tone);
    EXPECT_NEAR (builder.dbAt (0, 64), 0.0f, 0.01f);
}

TEST_F (FftHandOff, PlotsAreOwnedByTheEngineAndDeletedExactlyOnce)
{
    {
        FftManualEngine e;
        e.setFilterSpectralPlot (new FftCountingPlot(), 0); // before prepare: no group
        EXPECT_EQ (FftCountingPlot::alive.load(), 0);
    }

    start();

    engine.setFilterSpectralPlot (new FftCountingPlot(), 2);
    engine.setFilterSpectralPlot (new FftCountingPlot(), -1);
    EXPECT_EQ (FftCountingPlot::alive.load(), 0);

    // Replaced twice before a pass: the first is deleted at once, the second installed.
    auto* firstPlot = new FftCountingPlot();
    auto* secondPlot = new FftCountingPlot();
    engine.setFilterSpectralPlot (firstPlot, 0);
    engine.setFilterSpectralPlot (secondPlot, 0);
    EXPECT_EQ (FftCountingPlot::alive.load(), 1);
    EXPECT_EQ (engine.getFilterSpectralPlot(), secondPlot);
    EXPECT_EQ (engine.getFilterSpectralPlots()[0]->isFlat, 1);

    feed (1024, tone);
    EXPECT_EQ (engine.getFilterSpectralPlots()[0], secondPlot);
    EXPECT_EQ (secondPlot->owner, &engine);
    EXPECT_EQ (secondPlot->group, 0);
    EXPECT_EQ (secondPlot->count, 1024);
    EXPECT_GE (secondPlot->finaliseCalls.load(), 1);

    // A settings change re-runs finaliseCurves on the analysis side.
    const auto finalised = secondPlot->finaliseCalls.load();
    secondPlot->requestRecompute();
    EXPECT_EQ (secondPlot->finaliseCalls.load(), finalised);
    feed (1024, tone);
    EXPECT_EQ (secondPlot->finaliseCalls.load(), finalised + 1);

    // No plot: a flat one replaces it at the next pass.
    engine.setFilterSpectralPlot (nullptr, 0);
    EXPECT_EQ (FftCountingPlot::alive.load(), 1);
    feed (1024, tone);
    EXPECT_EQ (FftCountingPlot::alive.load(), 0);
    EXPECT_EQ (engine.getFilterSpectralPlot()->isFlat, 1);

    // Pending and current plots go with the engine.
    {
        FftManualEngine e;
        FftChartBuilderDouble b { &e };
        std::vector<juce::AudioBuffer<float>> bufs;
        e.setChartBuilder (&b);
        e.prepare (48000.0, fftLayout ({ 2, 2 }), bufs);
        e.setActive (true);
        e.timerCallback();
        e.setFilterSpectralPlot (new FftCountingPlot(), 0);
        juce::int64 time = 0;
        fftPush (e, bufs, 1024, 512, time, tone);
        e.drain();
        e.setFilterSpectralPlot (new FftCountingPlot(), 0);
        e.setFilterSpectralPlot (new FftCountingPlot(), 1);
        EXPECT_EQ (FftCountingPlot::alive.load(), 3);
        e.setChartBuilder (nullptr);
    }

    EXPECT_EQ (FftCountingPlot::alive.load(), 0);
}

TEST_F (FftHandOff, AfterStereoStatisticsTheNextSpectrumAvoidsTheHalfOnDisplay)
{
    start();
    feed (1024, tone);
    auto* onDisplay = builder.lastFrame;

    // One statistics publication flips the write side but not the display.
    engine.setProcessingMode (VtFftProcessor::stereoStatistics);
    handshake();
    fftPush (engine, buffers, 1024, 512, t, tone);
    ASSERT_EQ (engine.analysisStep(), FftManualEngine::StepResult::processed);
    ASSERT_NE (engine.getPublishedStatistics().crossSpectrum, nullptr);
    engine.consumeFrame();
    EXPECT_EQ (builder.lastFrame, onDisplay);

    engine.setProcessingMode (VtFftProcessor::loudestChannel);
    handshake();
    fftPush (engine, buffers, 1024, 512, t, tone);
    ASSERT_EQ (engine.analysisStep(), FftManualEngine::StepResult::processed);
    engine.consumeFrame();
    EXPECT_NE (builder.lastFrame, onDisplay);
}
