// The stack blur on a 512 x 512 mask at the smallest and largest radius, beside
// one drawImageAt of an opaque image of the same size in the same run: the blur's
// cost per pixel must not grow with the radius.

#include "library/widgets/Shadows.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

namespace
{
constexpr int side = 512;

juce::Image makeMask()
{
    juce::Image mask (juce::Image::SingleChannel, side, side, true);
    juce::Graphics g (mask);
    g.setColour (juce::Colours::white);
    g.fillEllipse (64.0f, 96.0f, 384.0f, 300.0f);
    return mask;
}

void StackBlur_512_Radius (benchmark::State& st)
{
    const auto source = makeMask();
    auto mask = source.createCopy();

    for (auto _ : st)
    {
        juce::stackBlurSingleChannel (mask, (unsigned int) st.range (0));
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed ((int64_t) st.iterations() * side * side);
}
BENCHMARK (StackBlur_512_Radius)->Arg (2)->Arg (254)->Unit (benchmark::kMicrosecond);

void Baseline_DrawImageAt_512 (benchmark::State& st)
{
    juce::Image target (juce::Image::ARGB, side, side, true);
    juce::Image opaque (juce::Image::RGB, side, side, true);
    juce::Graphics (opaque).fillAll (juce::Colours::darkgrey);
    juce::Graphics g (target);

    for (auto _ : st)
    {
        g.drawImageAt (opaque, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (Baseline_DrawImageAt_512)->Unit (benchmark::kMicrosecond);
} // namespace
