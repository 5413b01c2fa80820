/*
 * Draws a halo of concentric one-pixel ellipses that lets mouse clicks through; setSettings stores
 * its shape and repaints.
 */
#include "library/analysis/VtDecorationLayer.h"

namespace juce
{

VtDecorationLayer::VtDecorationLayer()
{
    setInterceptsMouseClicks (false, false);
}

void VtDecorationLayer::setSettings (int newOffset, int newSpread, int newInset, bool isEnabled)
{
    offset = newOffset;
    spread = jmax (0, newSpread);
    inset = jmax (0, newInset);
    enabled = isEnabled;
    repaint();
}

void VtDecorationLayer::paint (Graphics& g)
{
    if (! enabled || spread <= 0)
        return;

    auto area = getLocalBounds().toFloat().translated ((float) offset, (float) offset);

    // Rings from the outside in, each a little more opaque: a cheap halo.
    for (int i = 0; i < spread + inset; ++i)
    {
        // With spread 4 and inset 0 the alphas run 0.1, 0.2, 0.3, 0.4; the extra 1 in the divisor
        // keeps them below 0.5.
        g.setColour (Colours::black.withAlpha (0.5f * (float) (i + 1) / (float) (spread + inset + 1)));
        g.drawEllipse (area.reduced ((float) i + 0.5f), 1.0f);
    }
}

} // namespace juce
