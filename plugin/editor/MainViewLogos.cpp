/*
 * Draws three pieces of lettering that scale with their component: a vector outline, a two-line
 * title with a version line, and a two-word badge. The outline and the title work out their
 * placement in resized() and paint() reuses it, while the badge derives its sizes from its height
 * on each paint.
 */
#include "plugin/editor/MainViewLogos.h"

#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
    const char* const titleLines[] { "VT KVQ", "PASSIVE EQ" };
    const char* const productVersion = "1.0.6";

    // The clamp keeps the font height above zero even when the component has no height.
    Font sized (const Font& f, float height)   { return f.withHeight (jlimit (0.1f, 10000.0f, height)); }
}

VtLogoComponent::VtLogoComponent (Path p) : outline (std::move (p)) {}

int VtLogoComponent::heightForWidth (int width) const
{
    const auto bounds = outline.getBounds();
    if (outline.isEmpty() || bounds.getWidth() <= 0.0f || width <= 0)
        return 0;
    // The box is ten times as tall as wide, so the width normally sets the scale: a 200 x 50
    // outline at width 100 is halved and gives 25.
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

//==============================================================================
KVQq_Logo::KVQq_Logo() : font (UiFonts::bold()) {}

void KVQq_Logo::resized()
{
    const float h = (float) getHeight();
    titleFontHeight = 0.3478f * h;
    versionFontHeight = 0.1956f * h;
    // At height 92 the title lines cover 0 to 36 and 28 to 64, and the version starts at 60; the
    // boxes overlap on purpose-sized fractions, so change them together.
    secondLineTop = roundToInt (0.30434f * h);
    versionTop = roundToInt (0.6521739f * h);
    titleLineHeight = roundToInt (0.3913f * h);
    versionHeight = roundToInt (0.21739f * h);
}

void KVQq_Logo::paint (Graphics& g)
{
    g.setColour (colour);
    g.setFont (sized (font, titleFontHeight));
    g.drawText (titleLines[0], 0, 0, getWidth(), titleLineHeight, Justification::centred, true);
    g.drawText (titleLines[1], 0, secondLineTop, getWidth(), titleLineHeight, Justification::centred, true);
    g.setFont (sized (font, versionFontHeight));
    g.drawText (String ("v") + productVersion, 0, versionTop, getWidth(), versionHeight, Justification::centredTop, true);
}

//==============================================================================
KVQ_LimitedEdition::KVQ_LimitedEdition() : font (UiFonts::script()) {}

void KVQ_LimitedEdition::paint (Graphics& g)
{
    const float h = (float) getHeight();
    g.setColour (colour);
    g.setFont (sized (font, 0.6f * h));
    g.drawText ("Limited", 0, 0, getWidth(), roundToInt (0.6f * h), Justification::centred, true);
    // At height 90 this box runs from 36 to 90, overlapping the first by 18 and ending at the
    // bottom edge.
    g.drawText ("Edition", 0, roundToInt (0.4f * h), getWidth(), roundToInt (0.6f * h), Justification::centred, true);
}
