#pragma once

#include "library/analysis/VtFilterSpectralPlotGUI.h"

namespace juce
{

/** The flat chart-side curve: every value is 0. */
class VtDummyFilterSpectralPlotGUI : public VtFilterSpectralPlotGUI
{
public:
    /** count 0 and empty blocks; the dirty flag is left as it is. */
    void update (float minFrequency, float maxFrequency, const float* xs, int numPoints) override;
    float valueAt (int index) const noexcept override;
};

} // namespace juce
