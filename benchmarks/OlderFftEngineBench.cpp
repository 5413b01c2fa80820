#include <benchmark/benchmark.h>

#include "benchmarks/FftBaselines.h"
#include "library/analysis/VT_FFT_Processor.h"

#include <random>

// One step of the older engine (copy a hop into every slot, window, transform one
// frame per channel), beside the four magnitude transforms it cannot avoid.

namespace
{
constexpr int fftOrder = 11;

using kvqbench::fillNoise;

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
    kvqbench::runFourBareTransforms (state, fftOrder, kvqbench::Transform::frequencyOnly);
}
BENCHMARK (OlderEngineBaselineFourBareTransforms);
