#include <benchmark/benchmark.h>

#include "benchmarks/BenchHome.h"

#include <chrono>
#include <random>

// The processor's audio block with the analyser on, beside the same block with
// the engine parked (its push returns at once) and beside a plain copy of the
// block's input and output samples. The feed costs (on - parked) plus its two
// copies into the analyser buffers, which the plain copy stands for. Only the
// block is timed; the FIFO is emptied between blocks, as the analysis thread
// would, without running that thread beside the audio.

namespace
{
constexpr int blockSize = 512;

struct FedProcessor
{
    explicit FedProcessor (bool parked)
    {
        benchHome();
        processor.prepareToPlay (48000.0, blockSize);
        auto& engine = processor.getAnalysisEngine();
        engine.setActive (true);
        engine.timerCallback();

        // A request nobody applies: every push parks at once.
        if (parked)
            engine.setFftOrder (11);

        std::mt19937 rng (9);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, noise (rng));
    }

    KVQqPluginInstance processor;
    juce::AudioBuffer<float> input { 2, blockSize }, block { 2, blockSize };
    juce::MidiBuffer midi;
};

void runBlocks (benchmark::State& state, bool parked)
{
    FedProcessor p (parked);

    for (auto _ : state)
    {
        p.processor.getAnalysisEngine().resetFifo();
        p.block.makeCopyOf (p.input, true);

        const auto start = std::chrono::steady_clock::now();
        p.processor.processBlock (p.block, p.midi);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());

        benchmark::DoNotOptimize (p.block.getReadPointer (1));
    }
}
}

static void AnalyserFeedBlockAnalyserOn (benchmark::State& state) { runBlocks (state, false); }
static void AnalyserFeedBlockEngineParked (benchmark::State& state) { runBlocks (state, true); }
BENCHMARK (AnalyserFeedBlockAnalyserOn)->UseManualTime();
BENCHMARK (AnalyserFeedBlockEngineParked)->UseManualTime();

static void AnalyserFeedBaselineCopyInputAndOutput (benchmark::State& state)
{
    juce::AudioBuffer<float> block (2, blockSize), in (2, blockSize), out (2, blockSize);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, blockSize);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int c = 0; c < 2; ++c)
        {
            in.copyFrom (c, 0, block, c, 0, blockSize);
            out.copyFrom (c, 0, block, c, 0, blockSize);
        }

        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (out.getReadPointer (1));
    }
}
BENCHMARK (AnalyserFeedBaselineCopyInputAndOutput)->UseManualTime();
