#pragma once

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// What the analysis benchmarks are measured against: reproducible noise, and the
// FFT work an analysis pass cannot avoid (four bare transforms of one size).
namespace kvqbench
{
inline void fillNoise (std::vector<juce::AudioBuffer<float>>& buffers)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (auto& b : buffers)
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, noise (rng));
}

enum class Transform
{
    realOnly,
    frequencyOnly
};

/** Four transforms of 2^order noise samples per iteration, each from a fresh copy. */
inline void runFourBareTransforms (benchmark::State& state, int order, Transform kind)
{
    const auto n = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<juce::AudioBuffer<float>> input (1, juce::AudioBuffer<float> (4, n));
    fillNoise (input);
    juce::AudioBuffer<float> work (4, 2 * n);

    for (auto _ : state)
    {
        for (int c = 0; c < 4; ++c)
        {
            auto* w = work.getWritePointer (c);
            juce::FloatVectorOperations::copy (w, input[0].getReadPointer (c), n);

            if (kind == Transform::realOnly)
                fft.performRealOnlyForwardTransform (w, true);
            else
                fft.performFrequencyOnlyForwardTransform (w, true);
        }

        benchmark::DoNotOptimize (work.getReadPointer (3));
    }
}
}
