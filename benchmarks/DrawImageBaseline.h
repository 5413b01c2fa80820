#pragma once

// The editor benchmarks' common baseline: one drawImageAt of an opaque image
// of the measured area's size.

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

inline void runDrawImageAtBaseline (benchmark::State& st, int width, int height)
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
