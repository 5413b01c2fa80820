/*
 * Fills a path scaled to the component's bounds; resized() works out the transform and paint()
 * reuses it until the next layout.
 */
#include "plugin/editor/VtLogoComponent.h"

#include <cmath>

using namespace juce;

VtLogoComponent::VtLogoComponent (Path p) : outline (std::move (p)) {}

int VtLogoComponent::heightForWidth (int width) const
{
    const auto bounds = outline.getBounds();
    if (outline.isEmpty() || bounds.getWidth() <= 0.0f || width <= 0)
        return 0;
    // The height limit of ten times the width lets the width decide the scale for all but
    // extremely tall outlines. A 200 x 50 outline at width 100 needs about 25, rounded up so that
    // no edge is cut.
    const auto fit = outline.getTransformToScaleToFit (0.0f, 0.0f, (float) width, 10.0f * (float) width, true);
    return (int) std::ceil (outline.getBoundsTransformed (fit).getHeight());
}

void VtLogoComponent::resized()
{
    fitTransform = outline.isEmpty() ? AffineTransform()
                                     : outline.getTransformToScaleToFit (getLocalBounds().toFloat(), true);
    repaint();
}

void VtLogoComponent::paint (Graphics& g)
{
    if (g.getClipBounds().isEmpty() || outline.isEmpty())
        return;
    g.setColour (colour);
    g.fillPath (outline, fitTransform);
}
