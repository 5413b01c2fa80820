// The chart's curve work at GUI scale 2 (2664 columns), each beside one passive
// evaluation of that grid (fillOnes, applyPassiveNetwork, toDecibels) in the same
// run; and the passive-EQ plot's analysis-side work at N = 8192, beside one
// evaluation over 8192 bins and a plain copy of the bins it adds to.

#include "plugin/chart/ChannelGraphNode.h"
#include "plugin/chart/ChannelSwitchGraphNode.h"
#include "plugin/chart/GraphRootComponent.h"
#include "plugin/chart/PassiveStateBlock.h"
#include "plugin/chart/ResponseCurve.h"
#include "plugin/chart/VKVQq_FilterSpectralPlot.h"
#include "plugin/core/KVQqParamsManager.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Twice the chart's 1332 columns at scale 1.
constexpr int columns = 2664;
constexpr int rows = 800;
constexpr int bins = 8192;

struct Gui
{
    juce::ScopedJuceInitialiser_GUI init;
};

// Built on the first call and kept until the process exits, so the benchmarks that make components
// share one JUCE setup. Each calls this before its first component; the baselines make none and go
// without.
Gui& gui()
{
    static Gui g;
    return g;
}

// The chart's curve tree as the chart panel builds it, sized at scale 2.
struct Chart
{
    KVQqParamsManager store { nullptr };
    std::unique_ptr<GraphRootComponent> root;

    Chart()
    {
        // Set before the tree exists and listens, so it is built on these values and no change
        // notice for them reaches it.
        store.setAutomatableValue (nullptr, HPF_ENGAGE, 1.0f);
        store.setAutomatableValue (nullptr, LPF_ENGAGE, 1.0f);
        store.setAutomatableValue (nullptr, HI_BOOST, 6.0f);
        store.setAutomatableValue (nullptr, HI_CUT, 3.0f);
        store.setNonAutomatableValue (nullptr, SCALE_FACTOR, 2.0);
        root = std::make_unique<GraphRootComponent> (store);
        auto sw = std::make_unique<ChannelSwitchGraphNode> (store);
        auto graph = ChannelGraphNode::createWithBands (store);
        // The boxes join the root in paint order, which becomes their stacking order, and stay
        // hidden because addChildComponent shows nothing. This has to come before the graph is
        // moved into the switch node, after which the pointer is null.
        for (auto id : graph->getPaintOrder())
            root->addChildComponent (graph->getBandNode (id)->getHandle()->getTextBox());
        sw->addChild (std::move (graph));
        root->addChild (std::move (sw));
        root->setVisible (true);
        root->listenToStore();
        root->setFreqRange ({ 10.0f, 35000.0f }, true);
        root->setDbRange ({ -20.0f, 20.0f }, true);
        // Last on purpose: the size change triggers the first layout, which then finds the nodes,
        // both ranges and the store connection in place.
        root->setSize (columns, rows);
    }

    // The tree listens to the store, so it has to go first; the member order would give the same
    // result.
    ~Chart() { root.reset(); }
};

// The baseline of every figure here: one passive evaluation of a whole grid.
void runPassiveEvaluations (benchmark::State& st, ResponseCurve& curve, const PassiveNetwork& network)
{
    // Every iteration starts from ones again, since the previous one left the values in decibels.
    // The two calls at the end make the compiler treat the results as used, so it cannot drop the
    // work.
    for (auto _ : st)
    {
        curve.fillOnes();
        curve.applyPassiveNetwork (network);
        curve.toDecibels();
        benchmark::DoNotOptimize (curve.values);
        benchmark::ClobberMemory();
    }
}

void ChartCurves_Baseline_OnePassiveEvaluation (benchmark::State& st)
{
    PassiveStateBlock state;
    state.setLoBoost (5.0f);
    // The curve gets raw pointers into these vectors, so they are sized beforehand, must not be
    // resized while it is in use, and are declared first to outlive it.
    std::vector<float> values (columns), omegas (columns);
    ResponseCurve curve;
    curve.initLogGrid (10, 35000, columns, values.data(), omegas.data());
    runPassiveEvaluations (st, curve, state.getNetwork());
}
BENCHMARK (ChartCurves_Baseline_OnePassiveEvaluation)->Unit (benchmark::kMicrosecond);

void ChartCurves_LoBoostChange (benchmark::State& st)
{
    gui();
    Chart chart;
    bool up = false;
    for (auto _ : st)
    {
        // Alternates 7, 3, 7 and so on, so no two successive iterations set the same value. The
        // time covers what the store and its listeners do within the call.
        up = ! up;
        chart.store.setAutomatableValue (nullptr, LO_BOOST, up ? 7.0f : 3.0f);
    }
}
BENCHMARK (ChartCurves_LoBoostChange)->Unit (benchmark::kMicrosecond);

void ChartCurves_Resize (benchmark::State& st)
{
    gui();
    Chart chart;
    // Calls resized() directly because the size stays 2664 x 800, and setting an unchanged size
    // would not trigger a layout.
    for (auto _ : st)
        chart.root->resized();
}
BENCHMARK (ChartCurves_Resize)->Unit (benchmark::kMicrosecond);

struct Plot
{
    KVQqParamsManager store { nullptr };
    std::unique_ptr<VKVQq_FilterSpectralPlot> plot;

    Plot()
    {
        store.setAutomatableValue (nullptr, ENGAGE, 1.0f);
        store.setAutomatableValue (nullptr, LO_BOOST, 6.0f);
        store.setAutomatableValue (nullptr, HI_BOOST, 4.0f);
        plot = std::make_unique<VKVQq_FilterSpectralPlot> (store);
        // Sets the sample rate, bin count and channel count, then finalises once, so that the
        // benchmark which only adds the curve has one to add.
        plot->update (48000.0, bins, 2);
        plot->applyFinalise();
    }
};

void SpectralPlot_Baseline_OneEvaluationOverTheBins (benchmark::State& st)
{
    PassiveStateBlock state;
    state.setLoBoost (6.0f);
    std::vector<float> values (bins), omegas (bins);
    ResponseCurve curve;
    curve.initLinearGrid (48000.0f, bins, values.data(), omegas.data());
    runPassiveEvaluations (st, curve, state.getNetwork());
}
BENCHMARK (SpectralPlot_Baseline_OneEvaluationOverTheBins)->Unit (benchmark::kMicrosecond);

void SpectralPlot_FinaliseStereo (benchmark::State& st)
{
    gui();
    Plot p;
    for (auto _ : st)
    {
        p.plot->applyFinalise();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (SpectralPlot_FinaliseStereo)->Unit (benchmark::kMicrosecond);

void SpectralPlot_Baseline_CopyStereoBins (benchmark::State& st)
{
    // Two channels of 8192 floats, so each iteration copies 16384 floats, or 65536 bytes.
    std::vector<float> source (2 * bins, 0.5f), spectrum (2 * bins, 0.0f);
    for (auto _ : st)
    {
        std::memcpy (spectrum.data(), source.data(), sizeof (float) * spectrum.size());
        benchmark::DoNotOptimize (spectrum.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (SpectralPlot_Baseline_CopyStereoBins)->Unit (benchmark::kMicrosecond);

void SpectralPlot_AddToStereoSpectrum (benchmark::State& st)
{
    gui();
    Plot p;
    // Both channels lie back to back: channel 0 in elements 0 to 8191, channel 1 from 8192 to
    // 16383, hence the offset of bins in the second call.
    std::vector<float> spectrum (2 * bins, -60.0f);
    for (auto _ : st)
    {
        p.plot->addCurveTo (spectrum.data(), 0, bins);
        p.plot->addCurveTo (spectrum.data() + bins, 1, bins);
        benchmark::DoNotOptimize (spectrum.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (SpectralPlot_AddToStereoSpectrum)->Unit (benchmark::kMicrosecond);
} // namespace
