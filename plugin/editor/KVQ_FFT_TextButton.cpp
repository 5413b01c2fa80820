/*
 * Builds the body and outline paths on resize and fills them when painting. Turning the button on
 * adds the body and full-strength text; a disabled one looks the same on or off.
 */
#include "plugin/editor/KVQ_FFT_TextButton.h"

using namespace juce;

void KVQ_FFT_TextButton::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float a = 0.025f * h;

    bodyPath.clear();
    bodyPath.addRoundedRectangle (0.0f, 0.0f, w, h, 0.15f * h);

    Path outline;
    // Inset by half the stroke so the line stays within the bounds: height 40 gives a 1 px line,
    // inset 0.5.
    outline.addRoundedRectangle (a * 0.5f, a * 0.5f, w - a, h - a, 0.15f * h - a * 0.5f);
    outlinePath.clear();
    PathStrokeType (a).createStrokedPath (outlinePath, outline);
}

void KVQ_FFT_TextButton::paintEnabled (Graphics& g)
{
    const bool on = getToggleState();
    g.setColour (onColour);
    g.fillPath (outlinePath);
    if (on)
        g.fillPath (bodyPath);
    drawCentredText (g, contentColour.withAlpha (on ? 1.0f : 0.4f));
}

void KVQ_FFT_TextButton::paintButton (Graphics& g, bool, bool)
{
    if (isEnabled())
    {
        paintEnabled (g);
        return;
    }

    g.setColour (Colour (0x0dffffff));
    g.fillPath (outlinePath);
    drawCentredText (g, contentColour.withAlpha ((uint8) 0x33));
}
