// Opening the main view with an empty image cache (it renders every image it
// caches: knob and button layers, the two 5328 x 788 backgrounds, the filter
// plate, the meters), the main parts of that cost alone, and a full paint with
// every image cached at GUI scale 2 and 1; each beside one drawImageAt of an
// opaque image of the view's size in the same run.

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/MainView.h"
#include "DrawImageBaseline.h"
#include "EditorBench.h"

namespace
{
void MainView_Split_Backgrounds (benchmark::State& st)
{
    editorBenchGui();
    for (auto _ : st)
    {
        benchmark::DoNotOptimize (MainView::renderBackground (false));
        benchmark::DoNotOptimize (MainView::renderBackground (true));
    }
}

// Builds and lays out a control from an empty image cache in every iteration.
template <typename Build>
void fromEmptyCache (benchmark::State& st, Build&& build)
{
    editorBenchGui();
    EditorBenchStore s;
    for (auto _ : st)
    {
        build (s.store);
        st.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        st.ResumeTiming();
    }
}

void MainView_Split_FilterPanel (benchmark::State& st)
{
    fromEmptyCache (st, [] (KVQqParamsManager& store) {
        KVQq_DigitalHpfPanel panel;
        panel.attachKnobs (&store);
        panel.attach (&store);
        panel.setBounds (0, 0, 360, 354);
    });
}

void MainView_Split_Meters (benchmark::State& st)
{
    fromEmptyCache (st, [] (KVQqParamsManager& store) {
        KVQ_LevelMeter meter (&store, 0);
        meter.setBounds (0, 0, 70, 354);
    });
}

void MainView_BuildAndLayoutEmptyCache (benchmark::State& st)
{
    fromEmptyCache (st, [] (KVQqParamsManager& store) {
        KVQq_LAF laf;
        MainView view (&store, &laf);
        view.setBounds (0, 0, 2664, 394);
        benchmark::DoNotOptimize (view.getBackground());
    });
}

void MainView_FullPaint (benchmark::State& st)
{
    editorBenchGui();
    EditorBenchStore s;
    KVQq_LAF laf;
    MainView view (&s.store, &laf);
    view.setBounds (0, 0, 2664, 394);

    const int scale = (int) st.range (0);
    juce::Image target (juce::Image::ARGB, 1332 * scale, 197 * scale, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (0.5f * (float) scale));
    for (auto _ : st)
    {
        view.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void MainView_Baseline_DrawImageAt (benchmark::State& st)
{
    const int scale = (int) st.range (0);
    runDrawImageAtBaseline (st, 1332 * scale, 197 * scale);
}
}

BENCHMARK (MainView_Baseline_DrawImageAt)->Arg (2)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (MainView_BuildAndLayoutEmptyCache)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (MainView_Split_Backgrounds)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (MainView_Split_FilterPanel)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (MainView_Split_Meters)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (MainView_FullPaint)->Arg (2)->Arg (1)->Unit (benchmark::kMicrosecond);
