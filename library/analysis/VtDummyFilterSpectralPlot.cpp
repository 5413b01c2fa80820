#include "library/analysis/VtDummyFilterSpectralPlot.h"

namespace juce
{

VtDummyFilterSpectralPlot::VtDummyFilterSpectralPlot (int groupIndex) : VtFilterSpectralPlot (1)
{
    group = groupIndex;
}

void VtDummyFilterSpectralPlot::update (double, int, int numChannels)
{
    count = 0;
    const auto n = (size_t) jmax (0, numChannels);
    curves.assign (n, MemoryBlock());
    extra.assign (n, MemoryBlock());
}

} // namespace juce
