/*
 * Measures what the level, scope, gain reduction and loudness meters cost for one block of noise,
 * and a plain sum of squares to compare them with. Each benchmark reads the steady clock itself
 * and hands the interval to the library, so its registration needs UseManualTime. One template
 * covers the meters that share prepare, push and process; the loudness calculator has its own
 * function because it is drained by pollFifo.
 */
#include <benchmark/benchmark.h>

#include "library/analysis/QX3_LufsCalculator.h"
#include "support/FakeClock.h"
#include "library/analysis/VT_GainReductionProcessor.h"
#include "library/analysis/VT_KMeterProcessor.h"
#include "library/analysis/VT_PeakProcessorStereo.h"
#include "library/analysis/VT_RmsProcessor.h"
#include "library/analysis/VT_VScopeProcessor.h"

#include <chrono>
#include <random>

// Every figure is per stereo block of 512 samples at 48 kHz, beside the
// baseline of summing the squares of the same 1024 samples into a double.
// The audio-thread push and the display-side process are timed apart
// (manual time), each block followed by as many process calls as hops complete.

namespace
{
using Clock = std::chrono::steady_clock;

juce::AudioBuffer<float> noiseBlock()
{
    // The fixed seed gives every benchmark the same samples. One generator fills channel 0 and
    // then channel 1, so the two channels differ.
    juce::AudioBuffer<float> b (2, 512);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            b.setSample (c, i, noise (rng));

    return b;
}

double seconds (Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double> (b - a).count();
}

enum Part
{
    timePush,
    timeProcess
};
}

static void SumOfSquaresBaseline (benchmark::State& state)
{
    const auto block = noiseBlock();

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        double sum = 0.0;

        for (int c = 0; c < 2; ++c)
            for (auto *s = block.getReadPointer (c), *e = s + 512; s != e; ++s)
                sum += (double) *s * *s;

        // Makes the sum count as used before the clock is read again, so the compiler can't drop
        // the loop.
        benchmark::DoNotOptimize (sum);
        state.SetIterationTime (seconds (t0, Clock::now()));
    }
}
BENCHMARK (SumOfSquaresBaseline)->UseManualTime();

// Part only selects which interval is reported; both phases run in either case. The kWeighting
// argument has an effect for VT_KMeterProcessor alone.
template <typename Meter, Part part, bool kWeighting = true>
static void MeterBlock (benchmark::State& state)
{
    Meter meter;
    // The compile-time branch lets the template build for meters that have no
    // setKWeightingEnabled.
    if constexpr (std::is_same_v<Meter, juce::VT_KMeterProcessor>)
        meter.setKWeightingEnabled (kWeighting);
    meter.prepare (48000.0, 512, 2);
    const auto block = noiseBlock();

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        meter.push (block);
        const auto t1 = Clock::now();
        // Drains what the push made ready, even when only the push is timed, so that no backlog
        // carries over into the next round. The final call, which returns false, is part of the
        // process time.
        while (meter.process())
        {}
        const auto t2 = Clock::now();
        // With timePush the drain between t1 and t2 goes unreported; with timeProcess the push
        // between t0 and t1 does.
        state.SetIterationTime (part == timePush ? seconds (t0, t1) : seconds (t1, t2));
    }
}

BENCHMARK_TEMPLATE (MeterBlock, juce::VT_RmsProcessor, timePush)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_RmsProcessor, timeProcess)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_VScopeProcessor, timePush)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_VScopeProcessor, timeProcess)->UseManualTime();
// The K meter's push is timed without and with K-weighting, so the difference between the two
// figures is what the weighting adds to the push.
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_KMeterProcessor, timePush, false)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_KMeterProcessor, timePush, true)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_KMeterProcessor, timeProcess, true)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_GainReductionProcessor, timePush)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_GainReductionProcessor, timeProcess)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_PeakProcessorStereo, timePush)->UseManualTime();
BENCHMARK_TEMPLATE (MeterBlock, juce::VT_PeakProcessorStereo, timeProcess)->UseManualTime();

// The loudness calculator's whole cost per block: the writer, then the
// K-weighting and the steps of every hop the block completes.
static void LufsCalculatorBlock (benchmark::State& state)
{
    juce::QX3_LufsCalculator calc;
    // The calculator gets this clock before prepare, and the loop never advances it.
    FakeClock now { 0.0 };
    calc.setClock (now);
    calc.prepare (48000.0, 512, 2);
    const auto block = noiseBlock();

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        calc.push (block);
        // Inside the timed interval, unlike the split above: the figure is push and poll together.
        calc.pollFifo();
        state.SetIterationTime (seconds (t0, Clock::now()));
    }
}
BENCHMARK (LufsCalculatorBlock)->UseManualTime();
