// The whole product editor with the snapshot panel, the hint strip and the
// chart (analyser height 0) open: a full paint with every image cached at GUI
// scale 1 and 2, and opening it at scale 2 with the image cache emptied (what
// the first editor of a process costs); each beside one drawImageAt of an
// opaque image of the editor's size in the same run.

#include "plugin/editor/KVQqAudioProcessorEditor.h"
#include "benchmarks/BenchHome.h"
#include "DrawImageBaseline.h"
#include "EditorBench.h"

namespace
{
struct OpenAreas
{
    std::unique_ptr<KVQqPluginInstance> processor;

    explicit OpenAreas (double scale)
    {
        benchHome();
        editorBenchGui();
        processor = std::make_unique<KVQqPluginInstance>();
        auto& s = processor->getProductParams();
        s.setNonAutomatableValue (nullptr, SCALE_FACTOR, scale);
        s.setNonAutomatableValue (nullptr, SNAPSHOT_VISIBLE, true);
        s.setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, true);
        s.setNonAutomatableValue (nullptr, ANALYSER_HEIGHT, 0);
        s.setNonAutomatableValue (nullptr, HINTS_VISIBLE, true);
        s.setNonAutomatableValue (nullptr, HINT_DESCRIPTION, "<b>GAIN:</b> output gain");
    }

    std::unique_ptr<KVQqAudioProcessorEditor> open()
    {
        return std::make_unique<KVQqAudioProcessorEditor> (*processor, &processor->getProductParams());
    }
};

// 549 design pixels high with these areas open.
int editorHeight (int scale)   { return 549 * scale; }

void ProductEditor_FullPaint (benchmark::State& st)
{
    const int scale = (int) st.range (0);
    OpenAreas areas ((double) scale);
    auto editor = areas.open();
    juce::Image target (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (target);

    for (auto _ : st)
    {
        editor->paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void ProductEditor_OpenAtScale2EmptyCache (benchmark::State& st)
{
    OpenAreas areas (2.0);
    for (auto _ : st)
    {
        auto editor = areas.open();
        benchmark::DoNotOptimize (editor->getHeight());
        st.PauseTiming();
        editor.reset();
        juce::ImageCache::releaseUnusedImages();
        st.ResumeTiming();
    }
}

void ProductEditor_Baseline_DrawImageAt (benchmark::State& st)
{
    const int scale = (int) st.range (0);
    runDrawImageAtBaseline (st, 1332 * scale, editorHeight (scale));
}
}

BENCHMARK (ProductEditor_Baseline_DrawImageAt)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProductEditor_FullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProductEditor_OpenAtScale2EmptyCache)->Unit (benchmark::kMillisecond)->Iterations (5);
