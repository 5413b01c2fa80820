// Drawing a value box's background at GUI scale 2 (340 x 144 pixels, its inner
// rim blurred at radius 5), beside one drawImageAt of an opaque image of the
// same size in the same run.

#include "plugin/chart/ChartTextBox.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "DrawImageBaseline.h"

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
    runDrawImageAtBaseline (st, width, height);
}
BENCHMARK (Baseline_DrawImageAt_340x144)->Unit (benchmark::kMicrosecond);
} // namespace
