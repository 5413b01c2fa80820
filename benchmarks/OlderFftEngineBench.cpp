#include <benchmark/benchmark.h>

#include "library/analysis/VT_FFT_Processor.h"

#include <random>

// One step of the older engine (copy a hop into every slot, window, transform one
// frame per channel), beside the four magnitude transforms it cannot avoid.

namespace
{
    constexpr int fftOrder = 11, fftSize = 1 << fftOrder;

    void fillNoise (std::vector<juce::AudioBuffer<float>>& buffers)
    {
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (auto& b : buffers)
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, noise (rng));
    }

    struct SteppedEngine : juce::VT_FFT_Processor
    {
        SteppedEngine() : VT_FFT_Processor (2, 2, 48000.0, 8192) {}
        using VT_FFT_Processor::analysisStep;
    };
}

static void OlderEngineStepTwoStereoGroups (benchmark::State& state)
{
    SteppedEngine engine;
    engine.setFftSizeIndex (fftOrder - 3);
    engine.setOverlapCode (2);
    std::vector<juce::AudioBuffer<float>> block (2, juce::AudioBuffer<float> (2, 8192));
    fillNoise (block);

    for (auto _ : state)
    {
        if (! engine.analysisStep())
        {
            state.PauseTiming();
            for (int i = 0; i < 16; ++i)
                engine.pushAudio (block, 8192);
            state.ResumeTiming();
            engine.analysisStep();
        }
    }
}
BENCHMARK (OlderEngineStepTwoStereoGroups);

static void OlderEngineBaselineFourBareTransforms (benchmark::State& state)
{
    juce::dsp::FFT fft (fftOrder);
    std::vector<juce::AudioBuffer<float>> input (1, juce::AudioBuffer<float> (4, fftSize));
    fillNoise (input);
    juce::AudioBuffer<float> work (4, 2 * fftSize);

    for (auto _ : state)
    {
        for (int c = 0; c < 4; ++c)
        {
            auto* w = work.getWritePointer (c);
            juce::FloatVectorOperations::copy (w, input[0].getReadPointer (c), fftSize);
            fft.performFrequencyOnlyForwardTransform (w, true);
        }

        benchmark::DoNotOptimize (work.getReadPointer (3));
    }
}
BENCHMARK (OlderEngineBaselineFourBareTransforms);
