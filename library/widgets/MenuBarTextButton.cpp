/*
 * Draws the label in a font whose own height is the content height, so measuring and the pressed
 * look work on resized copies.
 */
#include "library/widgets/MenuBarTextButton.h"

#include "library/widgets/VtToolkitArt.h"

namespace juce
{

MenuBarTextButton::MenuBarTextButton() : font (VtToolkitArt::menuTextFont()) {}

void MenuBarTextButton::setText (const String& newText)
{
    text = newText;
    repaint();
}

void MenuBarTextButton::setContentHeight (float height)
{
    font.setHeight (height);
    repaint();
}

int MenuBarTextButton::getWidthForHeight (float height)
{
    // Rounded up, so a text 40.2 wide gets 41 and is not cut short.
    return (int) std::ceil (font.withHeight (height).getStringWidthFloat (text));
}

void MenuBarTextButton::paintButton (Graphics& g, bool, bool down)
{
    g.setColour (getContentColour());
    g.setFont (down ? font.withHeight (font.getHeight() * (1.0f - pressShrink)) : font);
    g.drawText (text, getLocalBounds(), Justification::centred, true);
}

} // namespace juce
