// Drawing a value box's background at GUI scale 2 (340 x 144 pixels, its inner
// rim blurred at radius 5), beside one drawImageAt of an opaque image of the
// same size in the same run.

#include "plugin/chart/ChartTextBox.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

namespace
{
constexpr int width = 340;
constexpr int height = 144;

void ValueBoxBackground_Scale2 (benchmark::State& st)
{
    for (auto _ : st)
    {
        auto image = ChartTextBox::renderBackground (width, height);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (ValueBoxBackground_Scale2)->Unit (benchmark::kMicrosecond);

void Baseline_DrawImageAt_340x144 (benchmark::State& st)
{
    juce::Image target (juce::Image::ARGB, width, height, true);
    juce::Image opaque (juce::Image::RGB, width, height, true);
    juce::Graphics (opaque).fillAll (juce::Colours::darkgrey);
    juce::Graphics g (target);

    for (auto _ : st)
    {
        g.drawImageAt (opaque, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (Baseline_DrawImageAt_340x144)->Unit (benchmark::kMicrosecond);
} // namespace
