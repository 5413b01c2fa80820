// One knob paint at the main view's knob width (234 at GUI scale 2), and the
// rendering of the knob layers and button images that laying the editor out
// costs, each against one drawImageAt of an opaque image of the knob's size in
// the same run.

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KVQq_Slider.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "EditorBench.h"

namespace
{
constexpr int knobWidth = 234;
constexpr int pushArea = 39;

void KnobPaint_Encoder (benchmark::State& st)
{
    editorBenchGui();
    EditorBenchStore s;
    KVQq_LAF laf;
    KVQq_Slider knob;
    knob.setLookAndFeel (&laf);
    knob.attach (&s.store, LO_BOOST);
    knob.setBounds (0, 0, knobWidth, knobWidth);
    s.store.setAutomatableValue (nullptr, LO_BOOST, 6.3f);

    juce::Image target (juce::Image::ARGB, knobWidth, knobWidth, true);
    juce::Graphics g (target);

    for (auto _ : st)
    {
        knob.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    knob.setLookAndFeel (nullptr);
}

void KnobPaint_Baseline_DrawImageAt (benchmark::State& st)
{
    editorBenchGui();
    juce::Image opaque (juce::Image::RGB, knobWidth, knobWidth, false);
    opaque.clear (opaque.getBounds(), juce::Colours::darkgrey);
    juce::Image target (juce::Image::ARGB, knobWidth, knobWidth, true);
    juce::Graphics g (target);

    for (auto _ : st)
    {
        g.drawImageAt (opaque, 0, 0);
        benchmark::ClobberMemory();
    }
}

void KnobLayers_RenderKnobAndButtons (benchmark::State& st)
{
    editorBenchGui();
    for (auto _ : st)
    {
        juce::ImageCache::releaseUnusedImages(); // the previous round's layers
        KVQq_LAF laf;
        laf.setKnobSize (knobWidth);
        laf.setButtonSize (pushArea);
        benchmark::DoNotOptimize (laf.getRenderedImageCount());
    }
    juce::ImageCache::releaseUnusedImages();
}
}

BENCHMARK (KnobPaint_Encoder);
BENCHMARK (KnobPaint_Baseline_DrawImageAt);
BENCHMARK (KnobLayers_RenderKnobAndButtons)->Unit (benchmark::kMicrosecond);
