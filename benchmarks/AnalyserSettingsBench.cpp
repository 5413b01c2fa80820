// The analyser settings content at GUI scale 2 (1440 x 400): a full paint with
// every image rendered, and the opening (build, lay out, render the images;
// no desktop window; the knob layers the four knobs share are rendered once
// per opening), beside one drawImageAt of an opaque 1440 x 400 image.

#include "plugin/editor/KVQ_FFT_SettingsComponent.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "DrawImageBaseline.h"

namespace
{
constexpr int width = 1440, height = 400;

std::unique_ptr<KVQqParamsManager> makeStore()
{
    auto store = std::make_unique<KVQqParamsManager> (nullptr);
    store->setNonAutomatableValue (nullptr, SCALE_FACTOR, 2.0);
    store->setNonAutomatableValue (nullptr, HINTS_VISIBLE, false);
    return store;
}

void AnalyserSettings_Paint_Scale2 (benchmark::State& st)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto store = makeStore();
    KVQ_FFT_SettingsComponent settings (store.get());
    settings.resized();

    juce::Image target (juce::Image::ARGB, width, height, true);
    juce::Graphics g (target);

    for (auto _ : st)
    {
        settings.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (AnalyserSettings_Paint_Scale2)->Unit (benchmark::kMicrosecond);

void AnalyserSettings_Open_Scale2 (benchmark::State& st)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto store = makeStore();

    for (auto _ : st)
    {
        {
            KVQ_FFT_SettingsComponent settings (store.get());
            settings.resized();
            benchmark::DoNotOptimize (settings.powerButton.bodyImage);
        }
        // Every opening renders its images anew.
        st.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        st.ResumeTiming();
    }
}
BENCHMARK (AnalyserSettings_Open_Scale2)->Unit (benchmark::kMicrosecond);

void Baseline_DrawImageAt_AnalyserSettings_Scale2 (benchmark::State& st)
{
    runDrawImageAtBaseline (st, width, height);
}
BENCHMARK (Baseline_DrawImageAt_AnalyserSettings_Scale2)->Unit (benchmark::kMicrosecond);
}
