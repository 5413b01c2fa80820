#include "support/FftTestDoubles.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace kvqtest;

// Audio, analysis and message threads at once while every setting changes: run under
// the sanitizers, this finds buffers freed or resized under a running party.
TEST (FftEngineStress, SettingsChangeWhileAudioAndAnalysisRun)
{
    {
        juce::VtFftProcessor engine;
        FftChartBuilderDouble builder { &engine, false };
        std::vector<juce::AudioBuffer<float>> buffers;
        engine.setChartBuilder (&builder);
        engine.prepare (48000.0, fftLayout ({ 2, 2 }, 48000, 512), buffers);
        engine.setActive (true);
        engine.timerCallback();

        std::atomic<bool> stop { false };
        std::atomic<int> pushes { 0 };

        std::thread audio ([&] {
            std::mt19937 rng (7);
            std::uniform_int_distribution<int> size (1, 1500); // some above the announced 512
            juce::int64 t = 0;

            while (! stop.load())
            {
                const auto n = size (rng);

                for (auto& b : buffers)
                    for (int c = 0; c < b.getNumChannels(); ++c)
                        for (int i = 0; i < b.getNumSamples(); ++i)
                            b.setSample (c, i, fftSine (t + i, 64, 2048));

                engine.pushAudio (buffers, n);
                t += n;
                ++pushes;
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

        std::mt19937 rng (11);
        // A fixed amount of work on both sides, however slow the machine: at least
        // this many settings rounds while at least this many pushes run beside them.
        // The wall-clock limit only ends a run that hangs.
        constexpr int minRounds = 300, minPushes = 1000;
        const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 120000.0;
        int round = 0;

        while ((round < minRounds || pushes.load() < minPushes) && juce::Time::getMillisecondCounterHiRes() < giveUp)
        {
            switch (rng() % 12)
            {
                case 0: engine.setFftOrder (9 + (int) (rng() % 5)); break;
                case 1: engine.setOverlapOrder ((int) (rng() % 4)); break;
                case 2: engine.setWindowType ((int) (rng() % 8)); break;
                case 3: engine.setProcessingMode ((int) (rng() % 6)); break;
                case 4: engine.setActive (rng() % 4 != 0); break;
                case 5: engine.setFilterSpectralPlot (rng() % 2 ? new FftCountingPlot (3.0f) : nullptr, (int) (rng() % 3)); break;
                case 6: engine.resetFifo(); break;
                case 7: engine.clearOutputs(); break;
                case 8: engine.setChartBuilder (rng() % 2 ? &builder : nullptr); break;
                case 9:
                    if (auto* p = engine.getFilterSpectralPlot()) p->requestRecompute();
                    break;
                default: break;
            }

            for (int i = 0; i < 3; ++i)
            {
                engine.consumeFrame();
                engine.timerCallback();
                juce::Thread::sleep (1);
            }

            ++round;
        }

        stop = true;
        audio.join();
        engine.setChartBuilder (nullptr);

        EXPECT_GE (pushes.load(), minPushes);
        EXPECT_GE (round, minRounds);
    }

    EXPECT_EQ (FftCountingPlot::alive.load(), 0);
}

// A group switched on from the message thread while a push is copying must not be
// copied with a length worked out while it was off. Its buffer says 16 samples but
// lies in a longer block whose rest holds a marker: a copy past the 16 samples
// brings the marker into the analysed frames (and AddressSanitizer sees nothing,
// so the frames are checked in every build).
TEST (FftEngineStress, AGroupEnabledDuringAPushIsNeverCopiedPastItsBuffer)
{
    constexpr float marker = 1000.0f;
    FftManualEngine engine;
    FftChartBuilderDouble builder { &engine, false };
    std::vector<juce::AudioBuffer<float>> buffers;
    engine.setChartBuilder (&builder);
    engine.prepare (48000.0, fftLayout ({ 1, 1 }, 48000, 512), buffers);
    engine.setActive (true);
    engine.timerCallback();

    std::vector<float> backing (512, marker);
    std::fill (backing.begin(), backing.begin() + 16, 0.25f);
    float* channels[] = { backing.data() };
    buffers[1].setDataToReferTo (channels, 1, 16);
    engine.setGroupEnabled (1, false);

    std::atomic<bool> stop { false };
    std::thread toggler ([&] {
        for (bool on = true; ! stop.load(); on = ! on)
            engine.setGroupEnabled (1, on);
    });

    int pushesWithMarker = 0;
    float worst = 0.0f;

    for (int push = 0; push < 20000; ++push)
    {
        engine.pushAudio (buffers, 512);
        engine.consumeFrame(); // asks for the next frame, so every pass assembles one

        if (engine.drain() > 0)
        {
            const auto& frame = engine.getAssembledFrames()[1];
            const auto peak = frame.getMagnitude (0, 0, frame.getNumSamples());

            if (peak > 1.0f)
            {
                ++pushesWithMarker;
                worst = juce::jmax (worst, peak);
            }
        }
    }

    stop = true;
    toggler.join();
    engine.setChartBuilder (nullptr);

    EXPECT_EQ (pushesWithMarker, 0) << "frames read past the 16 samples, peak " << worst;
}

// The host prepares on its own thread while the message thread changes settings
// and the timer ticks: both ask whether the apply timer runs. Every request made
// last is applied once the parties pause.
TEST (FftEngineStress, AHostPreparingWhileSettingsChangeLosesNoRequest)
{
    FftManualEngine engine;
    FftChartBuilderDouble builder { &engine, false };
    std::vector<juce::AudioBuffer<float>> buffers;
    engine.setChartBuilder (&builder);
    engine.prepare (48000.0, fftLayout ({ 2, 2 }, 48000, 512), buffers);
    engine.setActive (true);

    std::thread host ([&engine] {
        std::vector<juce::AudioBuffer<float>> hostBuffers;

        for (int i = 0; i < 300; ++i)
            engine.prepare (44100.0 + i, fftLayout ({ 2, 2 }, 44100, 256 + i), hostBuffers);
    });

    for (int i = 0; i < 300; ++i)
    {
        engine.setFftOrder (9 + i % 5);
        engine.setWindowType (i % 8);
        engine.setOverlapOrder (i % 4);
        engine.timerCallback();
    }

    host.join();

    engine.setFftOrder (12);
    engine.setOverlapOrder (2);
    EXPECT_TRUE (engine.isTimerRunning()) << "a request must leave the apply timer running";

    for (int tick = 0; tick < 3 && engine.isReconfigurationPending(); ++tick)
    {
        engine.pushAudio (buffers, 0);
        engine.consumeFrame();
        engine.analysisStep();
        engine.timerCallback();
    }

    EXPECT_FALSE (engine.isReconfigurationPending());
    EXPECT_EQ (engine.getHop(), 4096 / 4);
    EXPECT_EQ ((int) engine.getWindowTable().size(), 4096);
    engine.setChartBuilder (nullptr);
}
