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

constexpr int blockSize = 512, blocksPerRound = 3;

/** Times rounds of the body by hand, and runs what comes between them untimed:
    pausing the library's timer instead reads the process's CPU clock, a system
    call, twice per iteration, which a baseline does not pay. */
template <typename Body>
void timeRounds (benchmark::State& state, int rounds, Body&& body, const std::function<void()>& between)
{
    for (auto _ : state)
    {
        between();
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < rounds; ++i)
            body();

        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}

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
    // The pass alone, from a hop's audio to the frame taken for drawing.
    PreparedEngine p ((int) state.range (0), blockSize);
    const auto blocksPerHop = juce::jmax (1, p.engine.getHop() / blockSize);

    timeRounds (
        state, 1, [&] {
        p.engine.analysisStep();
        p.engine.consumeFrame(); },
        [&] {
            for (int i = 0; i < blocksPerHop; ++i)
                p.engine.pushAudio (p.buffers, blockSize);
        });
}
BENCHMARK (AnalysisPassFourChannels)->Arg (11)->Arg (13)->UseManualTime();

static void AnalysisBaselineFourBareFfts (benchmark::State& state)
{
    // The transform alone (real input, positive frequencies), as the pass runs it.
    kvqbench::runFourBareTransforms (state, (int) state.range (0), kvqbench::Transform::realOnly);
}
BENCHMARK (AnalysisBaselineFourBareFfts)->Arg (11)->Arg (13);

static void AnalysisPushThreeStereoBlocks (benchmark::State& state)
{
    // The product's layout: input and output, stereo, 512-sample blocks; the
    // reader empties the FIFO between rounds, uncounted, and the copy baseline
    // carries the same clock cost.
    PreparedEngine p (11, blockSize);
    timeRounds (
        state, blocksPerRound, [&] { p.engine.pushAudio (p.buffers, blockSize); },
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
        state, blocksPerRound, [&] {
        for (size_t g = 0; g < 2; ++g)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::copy (target[g].getWritePointer (c, offset), source[g].getReadPointer (c), blockSize);

        offset = (offset + blockSize) % (3 * blockSize);
        benchmark::DoNotOptimize (target[1].getReadPointer (1)); },
        [] {});
}
BENCHMARK (AnalysisBaselineCopyThreeStereoBlocks)->UseManualTime();
