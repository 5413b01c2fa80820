// One passive curve at the chart's widest (2664 columns at GUI scale 2) against the
// cost of one JUCE biquad magnitude pass over the same frequencies, in the same run.

#include "plugin/chart/DigitalFilterResponse.h"
#include "plugin/chart/PassiveStateBlock.h"
#include "plugin/chart/ResponseCurve.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int columns = 2664;
constexpr int lowHz = 10;
constexpr int highHz = 30000;

// Gives both the low and the high band a cut and a boost at once, so the measured network has no
// band left at its defaults.
PassiveStateBlock makeBusySettings()
{
    PassiveStateBlock state;
    state.setLoCut (3.0f);
    state.setLoBoost (6.5f);
    state.setLoHz (60.0f);
    state.setHiCut (2.0f);
    state.setHiCutKHz (20000.0f);
    state.setHiBoost (7.0f);
    state.setHiBoostCurve (4.0f);
    state.setHiBoostKHz (10000.0f);
    return state;
}

void PassiveCurve_FullCurve (benchmark::State& st)
{
    const auto state = makeBusySettings();
    std::vector<float> values (columns), omegas (columns);
    ResponseCurve curve;
    // The curve is handed raw pointers into both vectors, so they must neither be resized nor
    // destroyed while it is in use.
    curve.initLogGrid (lowHz, highHz, columns, values.data(), omegas.data());

    for (auto _ : st)
    {
        // Each round starts again from ones, because the same buffer still holds the previous
        // round's result.
        curve.fillOnes();
        // getNetwork is called inside the loop, so whatever it costs is part of the figure.
        curve.applyPassiveNetwork (state.getNetwork());
        curve.toDecibels();
        benchmark::DoNotOptimize (values.data());
        benchmark::ClobberMemory();
    }

    // Counts columns as items, so both benchmarks also show a rate per column: 10 rounds make
    // 26640 items.
    st.SetItemsProcessed (st.iterations() * columns);
}

void PassiveCurve_Baseline_BiquadMagnitude (benchmark::State& st)
{
    std::vector<float> values (columns), hz (columns);
    DigitalFilterResponse grid;
    grid.initDisplayGrid (lowHz, highHz, columns, values.data(), hz.data());
    // Designed once, before the loop, so only the evaluation at each frequency is timed. It uses
    // the same sample rate as the magnitude calls below, which the 100 Hz corner depends on.
    const auto coefficients = juce::dsp::IIR::Coefficients<double>::makeHighPass (DigitalFilterResponse::displaySampleRate, 100.0, 0.707);

    for (auto _ : st)
    {
        for (int i = 0; i < columns; ++i)
            values[(size_t) i] = (float) coefficients->getMagnitudeForFrequency (hz[(size_t) i], DigitalFilterResponse::displaySampleRate);

        benchmark::DoNotOptimize (values.data());
        benchmark::ClobberMemory();
    }

    st.SetItemsProcessed (st.iterations() * columns);
}
} // namespace

BENCHMARK (PassiveCurve_Baseline_BiquadMagnitude)->Unit (benchmark::kMicrosecond);
BENCHMARK (PassiveCurve_FullCurve)->Unit (benchmark::kMicrosecond);
