/*
 * Keeps the curve flat: update empties both blocks and the data pointer, and any index reads zero.
 */
#include "library/analysis/VtDummyFilterSpectralPlotGUI.h"

namespace juce
{

void VtDummyFilterSpectralPlotGUI::update (float, float, const float*, int)
{
    count = 0;
    values.reset();
    extra.reset();
    data = nullptr;
}

float VtDummyFilterSpectralPlotGUI::valueAt (int) const noexcept
{
    return 0.0f;
}

} // namespace juce
