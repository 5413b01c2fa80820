/*
 * Derives a range of scales from pixel size limits and a design size, and turns widths into scales
 * inside that range.
 */
#include "library/editor/VT_ComponentBoundsConstrainer.h"

namespace juce
{

void VT_ComponentBoundsConstrainer::setDesignSizeAndLimits (int newDesignWidth, int newDesignHeight,
                                                            int minimumWidth, int minimumHeight,
                                                            int maximumWidth, int maximumHeight)
{
    designWidth = newDesignWidth;
    designHeight = newDesignHeight;
    setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // A zero design size means plain resizing; it must not divide.
    if (designWidth <= 0 || designHeight <= 0)
    {
        minScale = maxScale = 1.0f;
        return;
    }

    const auto w = (float) designWidth, h = (float) designHeight;
    // Both dimensions must fit, so the stricter one decides. A design of 800 x 600 with limits 400
    // x 450 to 1600 x 900 gives max (0.5, 0.75) = 0.75 and min (2.0, 1.5) = 1.5.
    minScale = jmax ((float) minimumWidth / w, (float) minimumHeight / h);
    maxScale = jmin ((float) maximumWidth / w, (float) maximumHeight / h);
}

void VT_ComponentBoundsConstrainer::applyBoundsToComponent (Component& component, Rectangle<int> bounds)
{
    if (auto* positioner = component.getPositioner())
        positioner->applyNewBounds (bounds);
    else
        component.setBounds (bounds);
}

// Needs a design width above zero, as it divides by it. The minimum is tested first and so wins if
// the limits contradict each other.
float VT_ComponentBoundsConstrainer::scaleForWidth (int width) const noexcept
{
    const auto scale = (float) width / (float) designWidth;

    if (minScale > scale)
        return minScale;

    return jmin (maxScale, scale);
}

} // namespace juce
