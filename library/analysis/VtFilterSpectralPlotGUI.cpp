/*
 * Keeps a curve's values in a memory block and a cached float pointer to them for reading by
 * index. update recomputes the block and raises the dirty flag, while refresh refills it without
 * touching flag or count. Both fetch the pointer again afterwards, because the virtual call may
 * have reallocated the block.
 */
#include "library/analysis/VtFilterSpectralPlotGUI.h"

namespace juce
{

VtFilterSpectralPlotGUI::VtFilterSpectralPlotGUI() = default;
VtFilterSpectralPlotGUI::~VtFilterSpectralPlotGUI() = default;

void VtFilterSpectralPlotGUI::finalise (MemoryBlock&, MemoryBlock&) {}

int VtFilterSpectralPlotGUI::compute (float, float, const float*, int, MemoryBlock&, MemoryBlock&)
{
    return 0;
}

void VtFilterSpectralPlotGUI::update (float minFrequency, float maxFrequency, const float* xs, int numPoints)
{
    count = compute (minFrequency, maxFrequency, xs, numPoints, values, extra);
    data = static_cast<float*> (values.getData());
    dirty.store (true);
}

float VtFilterSpectralPlotGUI::valueAt (int index) const noexcept
{
    // Guarded so a holder with fewer values than the chart's points reads flat.
    if (data == nullptr || index < 0 || (size_t) index >= values.getSize() / sizeof (float))
        return 0.0f;

    // The bound above is the block's size and not count, so entries past count are still returned
    // if the block holds them.
    return data[index];
}

void VtFilterSpectralPlotGUI::refresh()
{
    finalise (values, extra);
    data = static_cast<float*> (values.getData());
}

} // namespace juce
