/*
 * Builds the label's text as an outline in resized, and paint only fills it. Text, font, border
 * and justification must therefore be set before the size, or a later resize must follow.
 */
#include "plugin/editor/DiodeLabel.h"
#include "plugin/shared/UiLook.h"

#include "library/widgets/AddTextToPath.h"

using namespace juce;

DiodeLabel::DiodeLabel() : Label ({}, {})
{
    textPath.setUsingNonZeroWinding (true);
}

void DiodeLabel::mouseDown (const MouseEvent&)
{
    onMouseDown();
}

void DiodeLabel::resized()
{
    Label::resized();
    textPath.clear();
    const auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    addTextToPath (textPath, getFont(), getText(), area, getJustificationType());
}

void DiodeLabel::paint (Graphics& g)
{
    g.setColour (UiPalette::lightGrey());
    g.fillPath (textPath);
}
