// A paint of the open snapshot panel (one slide step: the whole strip) at GUI
// scale 1 and 2, beside one drawImageAt of an opaque image of the painted size.

#include "plugin/editor/VtSnapshotsAnimated.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "DrawImageBaseline.h"

namespace
{
constexpr int designWidth = 2664, designHeight = 180;

// The editor shows the panel through scale x 0.5 of its design space.
void SnapshotPanel_Paint_Scale (benchmark::State& st)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int scale = (int) st.range (0);
    juce::VtSnapshotsAnimated panel;
    panel.setBounds (0, 0, designWidth, designHeight);
    panel.getSnapshots().setSelectedSnapshot (5);

    juce::Image target (juce::Image::ARGB, designWidth * scale / 2, designHeight * scale / 2, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale ((float) scale * 0.5f));

    for (auto _ : st)
    {
        panel.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (SnapshotPanel_Paint_Scale)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

void Baseline_DrawImageAt_SnapshotPanel_Scale (benchmark::State& st)
{
    const int scale = (int) st.range (0);
    runDrawImageAtBaseline (st, designWidth * scale / 2, designHeight * scale / 2);
}
BENCHMARK (Baseline_DrawImageAt_SnapshotPanel_Scale)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
}
