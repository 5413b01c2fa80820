/*
 * Holds one correction curve per channel as raw float blocks and adds it to a spectrum. update
 * sizes the blocks through computeResponse, then raises a flag on the owner; the values are filled
 * later, when applyFinalise runs finaliseCurves. The base class yields no curve, so subclasses
 * supply both steps.
 */
#include "library/analysis/VtFilterSpectralPlot.h"
#include "library/analysis/VtFftProcessor.h"

namespace juce
{

VtFilterSpectralPlot::VtFilterSpectralPlot (int isFlatPlot) : isFlat (isFlatPlot) {}

VtFilterSpectralPlot::~VtFilterSpectralPlot() = default;

void VtFilterSpectralPlot::finaliseCurves (std::vector<MemoryBlock>&, std::vector<MemoryBlock>&) {}

int VtFilterSpectralPlot::computeResponse (double, int, std::vector<MemoryBlock>&, std::vector<MemoryBlock>&)
{
    return 0;
}

void VtFilterSpectralPlot::update (double sampleRate, int fftSize, int numChannels)
{
    // A negative count cast to size_t would become a huge resize.
    const auto n = (size_t) jmax (0, numChannels);
    curves.resize (n);
    extra.resize (n);
    count = computeResponse (sampleRate, fftSize, curves, extra);
    raiseEngineFlags();
}

void VtFilterSpectralPlot::requestRecompute()
{
    raiseEngineFlags();
}

void VtFilterSpectralPlot::raiseEngineFlags()
{
    // A plot without an owner or group has nobody to notify, so the request is dropped.
    if (owner != nullptr && group >= 0)
        owner->requestPlotFinalise (group);
}

int VtFilterSpectralPlot::getNumValidValues (int channel) const noexcept
{
    if (channel < 0 || (size_t) channel >= curves.size() || count <= 0)
        return 0;

    // The reported count is capped by the bytes really allocated: a count of 1025 over a 2048-byte
    // block gives 512 values.
    return jmin (count, (int) (curves[(size_t) channel].getSize() / sizeof (float)));
}

void VtFilterSpectralPlot::addCurveTo (float* spectrum, int channel, int maxEntries) const noexcept
{
    const auto n = jmin (getNumValidValues (channel), maxEntries);

    if (n > 0)
        FloatVectorOperations::add (spectrum, getCurve (channel), n);
}

const float* VtFilterSpectralPlot::getCurve (int channel) const noexcept
{
    // The pointer leads into the channel's block, so a later update that resizes it can leave the
    // pointer dangling.
    return getNumValidValues (channel) > 0 ? static_cast<const float*> (curves[(size_t) channel].getData()) : nullptr;
}

void VtFilterSpectralPlot::applyFinalise()
{
    finaliseCurves (curves, extra);
}

} // namespace juce
