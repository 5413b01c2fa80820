#include <benchmark/benchmark.h>

#include "benchmarks/FftBaselines.h"
#include "tests/support/FftTestDoubles.h"

#include <chrono>
#include <functional>
#include <random>

// Each analysis figure runs beside its baseline: four bare transforms of the same
// size for a pass over two stereo groups, a plain copy of the same samples for a push.

namespace
{
using kvqtest::FftChartBuilderDouble;
using kvqtest::FftManualEngine;

using kvqbench::fillNoise;

struct PreparedEngine
{
    explicit PreparedEngine (int fftOrder, int maxBlock)
    {
        engine.setFftOrder (fftOrder);
        engine.setChartBuilder (&builder);
        engine.prepare (48000.0, kvqtest::fftLayout ({ 2, 2 }, 48000, maxBlock), buffers);
        engine.setActive (true);
        engine.timerCallback();
        fillNoise (buffers);
    }

    ~PreparedEngine() { engine.setChartBuilder (nullptr); }

    FftManualEngine engine;
    FftChartBuilderDouble builder { &engine, false };
    std::vector<juce::AudioBuffer<float>> buffers;
};
}

static void AnalysisPassFourChannels (benchmark::State& state)
{
    PreparedEngine p ((int) state.range (0), 512);
    const auto blocksPerHop = juce::jmax (1, p.engine.getHop() / 512);

    for (auto _ : state)
    {
        state.PauseTiming();

        for (int i = 0; i < blocksPerHop; ++i)
            p.engine.pushAudio (p.buffers, 512);

        state.ResumeTiming();

        p.engine.analysisStep();
        p.engine.consumeFrame();
    }
}
BENCHMARK (AnalysisPassFourChannels)->Arg (11)->Arg (13);

static void AnalysisBaselineFourBareFfts (benchmark::State& state)
{
    // The transform alone (real input, positive frequencies), as the pass runs it.
    kvqbench::runFourBareTransforms (state, (int) state.range (0), kvqbench::Transform::realOnly);
}
BENCHMARK (AnalysisBaselineFourBareFfts)->Arg (11)->Arg (13);

namespace
{
// Three blocks per iteration, timed by hand: the reader empties the FIFO in
// between without being counted, and both figures carry the same clock cost.
constexpr int blockSize = 512, blocksPerRound = 3;

template <typename Body>
void timeRounds (benchmark::State& state, Body&& body, const std::function<void()>& between)
{
    for (auto _ : state)
    {
        between();
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < blocksPerRound; ++i)
            body();

        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
}

static void AnalysisPushThreeStereoBlocks (benchmark::State& state)
{
    // The product's layout: input and output, stereo, 512-sample blocks.
    PreparedEngine p (11, blockSize);
    timeRounds (
        state, [&] { p.engine.pushAudio (p.buffers, blockSize); },
        [&] { p.engine.resetFifo(); p.engine.analysisStep(); });
}
BENCHMARK (AnalysisPushThreeStereoBlocks)->UseManualTime();

static void AnalysisBaselineCopyThreeStereoBlocks (benchmark::State& state)
{
    std::vector<juce::AudioBuffer<float>> source (2, juce::AudioBuffer<float> (2, blockSize));
    fillNoise (source);
    std::vector<juce::AudioBuffer<float>> target (2, juce::AudioBuffer<float> (2, 4 * blockSize));
    int offset = 0;

    timeRounds (
        state, [&] {
        for (size_t g = 0; g < 2; ++g)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::copy (target[g].getWritePointer (c, offset), source[g].getReadPointer (c), blockSize);

        offset = (offset + blockSize) % (3 * blockSize);
        benchmark::DoNotOptimize (target[1].getReadPointer (1)); },
        [] {});
}
BENCHMARK (AnalysisBaselineCopyThreeStereoBlocks)->UseManualTime();
