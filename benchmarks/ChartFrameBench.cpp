// One analyser picture in the editor's chart as a display shows it: take the
// engine's newest frame, build the curves from it and paint the part of the
// chart area (analyser, curve tree, handles) that the picture asked to
// repaint; beside one drawImageAt of an opaque image of the whole chart's size
// in the same run. Arguments: the GUI scale in halves, the chart height
// (ANALYSER HEIGHT 0..2) and the channels shown (ANALYSER CHANNEL: 0 input, 1
// output, 2 both). Frames come 1/60 s apart on a hand-moved clock, so the
// curves fall as far per frame as on a 60 Hz display, at the fastest speed,
// where every display frame is a picture; the processor's own analysis thread
// makes the frames from noise fed between the timed frames, as the audio
// thread would. Only the frame is timed.
//
// At slower speeds a display frame between two pictures takes no frame and
// paints nothing: ChartDisplayFrame measures the mean display frame at the
// default speed on a 100 Hz display, pictures and the frames between alike,
// which is the chart's share of the GUI thread per display frame.

#include "plugin/chart/KvqqChartView.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "library/widgets/VtFrameTicks.h"
#include "benchmarks/BenchHome.h"
#include "DrawImageBaseline.h"

#include <random>

namespace
{
constexpr int blockSize = 400;
constexpr float chartHeights[] { 197.0f, 295.5f, 394.0f };

double scaleOf (const benchmark::State& st) { return (double) st.range (0) / 2.0; } // the argument counts halves
int chartWidth (double scale) { return juce::roundToInt (1332.0 * scale); }
int chartHeight (const benchmark::State& st) { return juce::roundToInt (chartHeights[st.range (1)] * scaleOf (st)); }

// The chart of a prepared processor with the analyser on, its frames on a
// hand-moved clock and noise for the audio thread's part.
struct ChartRig
{
    juce::VtManualFrameTicks ticks;
    KVQqPluginInstance processor;
    std::unique_ptr<KvqqChartView> chart;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    std::mt19937 rng { 3 };
    std::uniform_real_distribution<float> noise { -0.5f, 0.5f };
    juce::Image target;
    std::unique_ptr<juce::Graphics> g;
    double area = 0.0;
    int repaints = 0;

    ChartRig (const benchmark::State& st, int channel, double speed)
    {
        const auto scale = scaleOf (st);
        processor.prepareToPlay (48000.0, blockSize);
        auto& store = processor.getProductParams();
        store.setNonAutomatableValue (nullptr, SCALE_FACTOR, scale);
        store.setNonAutomatableValue (nullptr, ANALYSER_RESOLUTION, 8);
        store.setNonAutomatableValue (nullptr, ANALYSER_CHANNEL, channel);
        store.setNonAutomatableValue (nullptr, ANALYSER_SPEED, speed);

        chart = std::make_unique<KvqqChartView> (processor, store);
        chart->setBounds (0, 0, chartWidth (scale), chartHeight (st));
        chart->setVisible (true);
        store.setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, true);
        store.setNonAutomatableValue (nullptr, IS_CONNECTED, true);

        // Let every party acknowledge the switch-on, then apply it.
        for (int i = 0; i < 4; ++i)
        {
            feed (2 * blockSize);
            ticks.advance (1000.0 / 30.0);
            view().onVerticalBlank();
            processor.getAnalysisEngine().timerCallback();
        }

        target = juce::Image (juce::Image::ARGB, chart->getWidth(), chart->getHeight(), true);
        g = std::make_unique<juce::Graphics> (target);
        chart->paintEntireComponent (*g, true); // the first paint after opening is a whole one
    }

    ~ChartRig()
    {
        g.reset();
        processor.getProductParams().setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, false);
    }

    VKVQq_FftAnalyserView& view() { return chart->getAnalyserView(); }

    void feed (int samples)
    {
        for (int done = 0; done < samples; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, samples - done);
            block.setSize (2, n, false, false, true);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, noise (rng));

            processor.processBlock (block, midi);
        }
    }

    // A display frame and the repaint it asked for. The picture it started is
    // finished and shown at once rather than at the next display frame, by
    // this thread when the composing thread has not begun it yet: the time is
    // the frame's whole work, most of which the product leaves to that thread.
    void displayFrame()
    {
        view().onVerticalBlank();
        view().finishPicture();
        const auto& changed = view().getLastChangedArea();

        if (changed.isEmpty())
            return;

        g->saveState();
        g->reduceClipRegion (changed);
        chart->paintEntireComponent (*g, true);
        g->restoreState();
        benchmark::ClobberMemory();

        ++repaints;
        for (const auto& r : changed)
            area += (double) r.getWidth() * r.getHeight();
    }

    void run (benchmark::State& st, double frameMs)
    {
        const auto samplesPerFrame = juce::roundToInt (48.0 * frameMs);

        for (auto _ : st)
        {
            st.PauseTiming();
            feed (samplesPerFrame);
            ticks.advance (frameMs);
            st.ResumeTiming();

            displayFrame();
        }

        // Shows that the curves were built, how often a frame repainted and how much of the chart.
        const auto frames = (double) st.iterations();
        st.counters["inputCurveWidth"] = view().getChartBuilder().getPath (0).getBounds().getWidth();
        st.counters["repaintsPerFrame"] = repaints / frames;
        st.counters["repaintedShare"] = area / (frames * chart->getWidth() * chart->getHeight());
    }
};

void ChartFrame (benchmark::State& st)
{
    benchHome();
    ChartRig rig (st, (int) st.range (2), 1.0); // the fastest fall: a picture every frame
    rig.run (st, 1000.0 / 60.0);
}

void ChartDisplayFrame (benchmark::State& st)
{
    benchHome();
    ChartRig rig (st, (int) KVQqParamsManager::getNonAutomatableDefault (ANALYSER_CHANNEL), (double) KVQqParamsManager::getNonAutomatableDefault (ANALYSER_SPEED));
    rig.run (st, 1000.0 / 100.0);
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
BENCHMARK (ChartDisplayFrame)->Apply (baselineArguments);
BENCHMARK (ChartFrame_Baseline_DrawImageAt)->Apply (baselineArguments);
