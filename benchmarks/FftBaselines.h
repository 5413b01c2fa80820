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

/** Four transforms of 2^order noise samples per iteration, each from a fresh copy.

    JUCE plans FFTW for unaligned data, so no alignment changes the plan (nor
    lets FFTW use its SIMD codelets); the work buffers are still laid out alike
    in every build and every run, on cache lines and a line apart from a
    power-of-two stride, rather than wherever the heap puts an AudioBuffer. */
inline void runFourBareTransforms (benchmark::State& state, int order, Transform kind)
{
    constexpr int lineBytes = 64, lineFloats = lineBytes / (int) sizeof (float);
    const auto n = 1 << order;
    const auto stride = 2 * n + lineFloats;
    juce::dsp::FFT fft (order);
    std::vector<juce::AudioBuffer<float>> input (1, juce::AudioBuffer<float> (4, n));
    fillNoise (input);
    juce::HeapBlock<float> storage ((size_t) (4 * stride + lineFloats));
    auto* work = juce::snapPointerToAlignment (storage.get(), lineBytes);

    for (auto _ : state)
    {
        for (int c = 0; c < 4; ++c)
        {
            auto* w = work + c * stride;
            juce::FloatVectorOperations::copy (w, input[0].getReadPointer (c), n);

            if (kind == Transform::realOnly)
                fft.performRealOnlyForwardTransform (w, true);
            else
                fft.performFrequencyOnlyForwardTransform (w, true);
        }

        benchmark::DoNotOptimize (work + 3 * stride);
    }
}
}
