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
    // Cleared and re-made rather than assigned: copying an empty MemoryBlock hands
    // memcpy a null pointer.
    curves.clear();
    curves.resize (n);
    extra.clear();
    extra.resize (n);
}

} // namespace juce
