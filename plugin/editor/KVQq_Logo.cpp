/*
 * Draws the title on two lines with the version string beneath it; resized() turns the height into
 * font heights and line positions, and paint() uses those stored numbers.
 */
#include "plugin/editor/KVQq_Logo.h"
#include "library/widgets/VtFontHeight.h"

#include "plugin/shared/UiLook.h"

using namespace juce;

namespace
{
const char* const titleLines[] { "VT KVQ", "PASSIVE EQ" };
}

KVQq_Logo::KVQq_Logo() : font (UiFonts::bold()) {}

void KVQq_Logo::resized()
{
    // Each size is a fraction of the height: at 46 px the second line starts at 14 and the version
    // at 30.
    const float h = (float) getHeight();
    titleFontHeight = 0.3478f * h;
    versionFontHeight = 0.1956f * h;
    secondLineTop = roundToInt (0.30434f * h);
    versionTop = roundToInt (0.6521739f * h);
    titleLineHeight = roundToInt (0.3913f * h);
    versionHeight = roundToInt (0.21739f * h);
}

void KVQq_Logo::paint (Graphics& g)
{
    g.setColour (colour);
    g.setFont (withLayoutHeight (font, titleFontHeight));
    g.drawText (titleLines[0], 0, 0, getWidth(), titleLineHeight, Justification::centred, true);
    g.drawText (titleLines[1], 0, secondLineTop, getWidth(), titleLineHeight, Justification::centred, true);
    g.setFont (withLayoutHeight (font, versionFontHeight));
    g.drawText (String ("v") + ProjectInfo::versionString, 0, versionTop, getWidth(), versionHeight, Justification::centredTop, true);
}
