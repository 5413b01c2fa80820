#include <benchmark/benchmark.h>

#include "benchmarks/FftBaselines.h"
#include "support/FakeClock.h"

#include "library/analysis/VtFftChartBuilder.h"

#include <random>

// One display frame of the chart builder at the product's largest size (2664 px
// wide at scale 2, two groups, tilt on), beside the transform work of the analysis
// pass that produced it: four frequency-only transforms of the same size.

namespace
{
std::vector<juce::AudioBuffer<float>> noiseRows (int groups, int fftSize, float bottom)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> row (0.0f, bottom);
    std::vector<juce::AudioBuffer<float>> frame ((size_t) groups, juce::AudioBuffer<float> (1, 2 * fftSize));

    for (auto& b : frame)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, row (rng));

    return frame;
}
}

static void ChartBuilderFrameTwoGroups2664px (benchmark::State& state)
{
    const auto fftSize = 1 << (int) state.range (0);
    FakeClock clockMs { 0.0 };

    juce::VtFftChartBuilder builder (nullptr);
    builder.setClock (clockMs);
    builder.setFrequencyRange (10.0f, 35000.0f);
    builder.setSize (2664, 746);
    builder.prepare (48000, fftSize, 2);
    builder.setTilt (3.0f);
    builder.setGroupVisible (0, true);
    builder.setGroupVisible (1, true);

    auto frame = noiseRows (2, fftSize, builder.getBottom());
    builder.drawFrame (frame); // builds the column table

    for (auto _ : state)
    {
        clockMs.advance (16.0);
        builder.drawFrame (frame);
        benchmark::DoNotOptimize (builder.getPath (1).getBounds());
    }
}
BENCHMARK (ChartBuilderFrameTwoGroups2664px)->Arg (11)->Arg (13);

static void ChartBuilderBaselineFourFrequencyOnlyFfts (benchmark::State& state)
{
    kvqbench::runFourBareTransforms (state, (int) state.range (0), kvqbench::Transform::frequencyOnly);
}
BENCHMARK (ChartBuilderBaselineFourFrequencyOnlyFfts)->Arg (11)->Arg (13);
