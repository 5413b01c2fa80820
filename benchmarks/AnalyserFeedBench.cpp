#include <benchmark/benchmark.h>

#include "benchmarks/BenchHome.h"
#include "tests/support/FftTestDoubles.h"

#include <random>

// The processor's audio block with the analyser on, beside the same block with
// the engine parked (its push returns at once) and beside a plain copy of the
// block's input and output samples. The feed costs (on - parked) plus its two
// copies into the analyser buffers, which the plain copy stands for.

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
            builder.engine = &engine;
            engine.setChartBuilder (&builder);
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

        ~FedProcessor()   { processor.getAnalysisEngine().setChartBuilder (nullptr); }

        KVQqPluginInstance processor;
        kvqtest::FftChartBuilderDouble builder { nullptr, false };
        juce::AudioBuffer<float> input { 2, blockSize }, block { 2, blockSize };
        juce::MidiBuffer midi;
    };

    void runBlocks (benchmark::State& state, bool parked)
    {
        FedProcessor p (parked);

        for (auto _ : state)
        {
            // The analysis thread empties the FIFO as a host's would.
            p.block.makeCopyOf (p.input, true);
            p.processor.processBlock (p.block, p.midi);
            benchmark::DoNotOptimize (p.block.getReadPointer (1));
        }
    }
}

static void AnalyserFeedBlockAnalyserOn (benchmark::State& state)       { runBlocks (state, false); }
static void AnalyserFeedBlockEngineParked (benchmark::State& state)     { runBlocks (state, true); }
BENCHMARK (AnalyserFeedBlockAnalyserOn);
BENCHMARK (AnalyserFeedBlockEngineParked);

static void AnalyserFeedBaselineCopyInputAndOutput (benchmark::State& state)
{
    juce::AudioBuffer<float> block (2, blockSize), in (2, blockSize), out (2, blockSize);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, blockSize);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            in.copyFrom (c, 0, block, c, 0, blockSize);
            out.copyFrom (c, 0, block, c, 0, blockSize);
        }

        benchmark::DoNotOptimize (out.getReadPointer (1));
    }
}
BENCHMARK (AnalyserFeedBaselineCopyInputAndOutput);
