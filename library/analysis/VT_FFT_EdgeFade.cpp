#include "library/analysis/VT_FFT_EdgeFade.h"
#include "library/widgets/GradientEdgeMask.h"

namespace juce
{

void VT_FFT_EdgeFade::paint (Graphics& g, Colour c) const
{
    // The same bands as the newer views' edge mask: draw through it.
    GradientEdgeMask mask;
    mask.fadeWidths = { fadeBottom, fadeTop, fadeLeft, fadeRight };
    mask.solidWidths = { marginBottom, marginTop, marginLeft, marginRight };
    mask.setEdges (bottom, top, left, right);
    mask.setSize (width, height);
    mask.paint (g, c);
}

} // namespace juce
