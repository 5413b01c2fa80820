// One analyser frame in the editor's chart: take the engine's newest frame,
// build both curves from it and paint the chart area (analyser, curve tree,
// handles), at GUI scale 1 and 2 with the analyser at its smallest height;
// beside one drawImageAt of an opaque image of the chart's size in the same run.
// The processor's own analysis thread makes the frames from noise fed between
// the timed frames, as the audio thread would; only the frame is timed.

#include "plugin/chart/KvqqChartView.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "benchmarks/BenchHome.h"
#include "DrawImageBaseline.h"

#include <random>

namespace
{
constexpr int blockSize = 512;

int chartWidth (double scale) { return juce::roundToInt (1332.0 * scale); }
int chartHeight (double scale) { return juce::roundToInt (197.0 * scale); }

void ChartFrame (benchmark::State& st)
{
    benchHome();
    const auto scale = (double) st.range (0) / 2.0; // the argument counts halves

    KVQqPluginInstance processor;
    processor.prepareToPlay (48000.0, blockSize);
    auto& store = processor.getProductParams();
    store.setNonAutomatableValue (nullptr, SCALE_FACTOR, scale);
    store.setNonAutomatableValue (nullptr, ANALYSER_RESOLUTION, 8);

    KvqqChartView chart (processor, store);
    chart.setBounds (0, 0, chartWidth (scale), chartHeight (scale));
    chart.setVisible (true);
    store.setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, true);
    store.setNonAutomatableValue (nullptr, IS_CONNECTED, true);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    auto feed = [&] {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, noise (rng));
        processor.processBlock (block, midi);
    };

    // Let every party acknowledge the switch-on, then apply it.
    auto& view = chart.getAnalyserView();
    for (int i = 0; i < 4; ++i)
    {
        feed();
        view.onVerticalBlank();
        processor.getAnalysisEngine().timerCallback();
    }

    juce::Image target (juce::Image::ARGB, chart.getWidth(), chart.getHeight(), true);
    juce::Graphics g (target);

    for (auto _ : st)
    {
        st.PauseTiming();
        feed();
        st.ResumeTiming();

        view.onVerticalBlank();
        chart.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    // Shows that the curves were built: the input curve's width in pixels.
    st.counters["inputCurveWidth"] = view.getChartBuilder().getPath (0).getBounds().getWidth();
    store.setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, false);
}

void ChartFrame_Baseline_DrawImageAt (benchmark::State& st)
{
    benchHome();
    const auto scale = (double) st.range (0) / 2.0;
    runDrawImageAtBaseline (st, chartWidth (scale), chartHeight (scale));
}
} // namespace

BENCHMARK (ChartFrame)->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);
BENCHMARK (ChartFrame_Baseline_DrawImageAt)->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);
