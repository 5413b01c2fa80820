// One analyser frame in the editor's chart as a display shows it: take the
// engine's newest frame, build the curves from it and paint the part of the
// chart area (analyser, curve tree, handles) that the frame asked to repaint;
// beside one drawImageAt of an opaque image of the whole chart's size in the
// same run. Arguments: the GUI scale in halves, the chart height (ANALYSER
// HEIGHT 0..2) and the channels shown (ANALYSER CHANNEL: 0 input, 1 output,
// 2 both). Frames come 1/60 s apart on a hand-moved clock, so the curves fall
// as far per frame as on a 60 Hz display, at the fastest speed, which paints
// every frame (slower speeds paint every other one); the processor's own analysis thread
// makes the frames from noise fed between the timed frames, as the audio
// thread would. Only the frame is timed.

#include "plugin/chart/KvqqChartView.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "library/widgets/VtFrameTicks.h"
#include "benchmarks/BenchHome.h"
#include "DrawImageBaseline.h"

#include <random>

namespace
{
constexpr int blockSize = 400; // two blocks: 1/60 s at 48 kHz
constexpr double frameMs = 1000.0 / 60.0;
constexpr float chartHeights[] { 197.0f, 295.5f, 394.0f };

double scaleOf (const benchmark::State& st) { return (double) st.range (0) / 2.0; } // the argument counts halves
int chartWidth (double scale) { return juce::roundToInt (1332.0 * scale); }
int chartHeight (const benchmark::State& st) { return juce::roundToInt (chartHeights[st.range (1)] * scaleOf (st)); }

void ChartFrame (benchmark::State& st)
{
    benchHome();
    const auto scale = scaleOf (st);
    juce::VtManualFrameTicks ticks;

    KVQqPluginInstance processor;
    processor.prepareToPlay (48000.0, blockSize);
    auto& store = processor.getProductParams();
    store.setNonAutomatableValue (nullptr, SCALE_FACTOR, scale);
    store.setNonAutomatableValue (nullptr, ANALYSER_RESOLUTION, 8);
    store.setNonAutomatableValue (nullptr, ANALYSER_CHANNEL, (int) st.range (2));
    store.setNonAutomatableValue (nullptr, ANALYSER_SPEED, 1.0); // the fastest fall: a picture every frame

    KvqqChartView chart (processor, store);
    chart.setBounds (0, 0, chartWidth (scale), chartHeight (st));
    chart.setVisible (true);
    store.setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, true);
    store.setNonAutomatableValue (nullptr, IS_CONNECTED, true);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    auto feed = [&] {
        for (int b = 0; b < 2; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, noise (rng));
            processor.processBlock (block, midi);
        }
    };

    // Let every party acknowledge the switch-on, then apply it.
    auto& view = chart.getAnalyserView();
    for (int i = 0; i < 4; ++i)
    {
        feed();
        ticks.advance (frameMs);
        view.onVerticalBlank();
        processor.getAnalysisEngine().timerCallback();
    }

    juce::Image target (juce::Image::ARGB, chart.getWidth(), chart.getHeight(), true);
    juce::Graphics g (target);
    chart.paintEntireComponent (g, true); // the first paint after opening is a whole one
    double area = 0.0;

    for (auto _ : st)
    {
        st.PauseTiming();
        feed();
        ticks.advance (frameMs);
        st.ResumeTiming();

        view.onVerticalBlank();
        g.saveState();
        g.reduceClipRegion (view.getLastChangedArea());
        chart.paintEntireComponent (g, true);
        g.restoreState();
        benchmark::ClobberMemory();

        for (const auto& r : view.getLastChangedArea())
            area += (double) r.getWidth() * r.getHeight();
    }

    // Shows that the curves were built, and how much of the chart a frame repaints.
    st.counters["inputCurveWidth"] = view.getChartBuilder().getPath (0).getBounds().getWidth();
    st.counters["repaintedShare"] = area / ((double) st.iterations() * chart.getWidth() * chart.getHeight());
    store.setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, false);
}

void ChartFrame_Baseline_DrawImageAt (benchmark::State& st)
{
    benchHome();
    runDrawImageAtBaseline (st, chartWidth (scaleOf (st)), chartHeight (st));
}

void chartArguments (benchmark::internal::Benchmark* b)
{
    b->ArgsProduct ({ { 2, 4 }, { 0, 1, 2 }, { 0, 1, 2 } })->ArgNames ({ "scale", "height", "channel" })->Unit (benchmark::kMicrosecond);
}

void baselineArguments (benchmark::internal::Benchmark* b)
{
    b->ArgsProduct ({ { 2, 4 }, { 0, 1, 2 } })->ArgNames ({ "scale", "height" })->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (ChartFrame)->Apply (chartArguments);
BENCHMARK (ChartFrame_Baseline_DrawImageAt)->Apply (baselineArguments);
