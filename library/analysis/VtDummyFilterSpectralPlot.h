#pragma once

#include "library/analysis/VtFilterSpectralPlot.h"

namespace juce
{

/** The flat plot: adds nothing to a group's spectrum. */
class VtDummyFilterSpectralPlot : public VtFilterSpectralPlot
{
public:
    explicit VtDummyFilterSpectralPlot (int groupIndex = -1);

    /** count 0 and empty blocks; never raises an engine flag. */
    void update (double sampleRate, int fftSize, int numChannels) override;
};

} // namespace juce
