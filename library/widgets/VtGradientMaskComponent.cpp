/*
 * Paints each enabled edge of a GradientEdgeMask as an optional solid band followed by a gradient
 * fade. Edges are drawn in paintOrder, so a later one covers an earlier one where they overlap.
 */
#include "library/widgets/VtGradientMaskComponent.h"

namespace juce
{

VtGradientMaskComponent::VtGradientMaskComponent()
{
    setInterceptsMouseClicks (false, false);
}

void VtGradientMaskComponent::setEdgeColours (GradientEdgeMask::Edge e, Colour gradientStart, Colour gradientEnd)
{
    mask.setEdgeColours (e, gradientStart, gradientEnd);
    repaint();
}

void VtGradientMaskComponent::resized()
{
    // The mask has to follow the component's size, since paint takes its bands from it.
    mask.setSize (getWidth(), getHeight());
}

void VtGradientMaskComponent::paint (Graphics& g)
{
    for (auto e : GradientEdgeMask::paintOrder)
    {
        if (! mask.edgeEnabled[(size_t) e])
            continue;

        const auto& gradient = mask.edgeGradients[(size_t) e];

        if (mask.solidWidths[(size_t) e] > 0)
        {
            // The solid band continues the gradient's outer colour.
            const int outer = GradientEdgeMask::colourAtStart (e) ? 0 : 1;
            // A gradient with too few colours gives Colour(), which is transparent, instead of an
            // index out of range.
            g.setColour (outer < gradient.getNumColours() ? gradient.getColour (outer) : Colour());
            g.fillRect (mask.getSolidBand (e));
        }

        const auto band = mask.getFadeBand (e);

        if (! band.isEmpty() && gradient.getNumColours() > 0)
        {
            g.setGradientFill (gradient);
            g.fillRect (band);
        }
    }
}

} // namespace juce
