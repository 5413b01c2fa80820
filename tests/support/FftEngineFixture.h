#pragma once

#include "support/FftTestDoubles.h"

#include <gtest/gtest.h>

namespace kvqtest
{

/** A prepared engine driven by hand: the test plays the audio thread, the
    analysis thread and the display. */
class FftEngineFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine.setChartBuilder (nullptr);
    }

    void start (std::vector<int> channelsPerGroup = { 2, 2 }, bool active = true, int maxBlock = 512)
    {
        engine.setChartBuilder (&builder);
        engine.prepare (48000.0, fftLayout (std::move (channelsPerGroup), 48000, maxBlock), buffers);
        engine.setActive (active);
        engine.timerCallback();
    }

    /** Lets every party acknowledge a pending request, then applies it. */
    void handshake()
    {
        engine.pushAudio (buffers, 0);
        engine.consumeFrame();
        engine.analysisStep();
        engine.timerCallback();
    }

    /** Feeds the signal block by block, taking every frame as soon as it is
        published, so the builder ends up with the newest one. */
    void feed (int samples, const std::function<float (juce::int64, int, int)>& signal)
    {
        for (int done = 0; done < samples; done += 512)
        {
            fftPush (engine, buffers, juce::jmin (512, samples - done), 512, t, signal);

            while (engine.analysisStep() == FftManualEngine::StepResult::processed)
                engine.consumeFrame();
        }
    }

    FftManualEngine engine;
    FftChartBuilderDouble builder { &engine };
    std::vector<juce::AudioBuffer<float>> buffers;
    juce::int64 t = 0;
};

} // namespace kvqtest
