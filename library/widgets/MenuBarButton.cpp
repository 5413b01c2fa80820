/*
 * Passes mouse events on to optional hooks around JUCE's own button handling, and picks the
 * content colour from the button's state. The right-button flag is up only while a press or
 * release is being handled.
 */
#include "library/widgets/MenuBarButton.h"

namespace juce
{

MenuBarButton::MenuBarButton() : Button ("MenuBarButton") {}

void MenuBarButton::setColours (const MenuColourScheme& scheme)
{
    normalColour = scheme[MenuColourScheme::normalContent];
    toggledColour = scheme[MenuColourScheme::toggledContent];
    disabledColour = scheme[MenuColourScheme::disabledContent];
    repaint();
}

Colour MenuBarButton::getContentColour() const
{
    if (! isEnabled())
        return disabledColour;

    return getToggleState() ? toggledColour : normalColour;
}

void MenuBarButton::mouseEnter (const MouseEvent& e)
{
    Button::mouseEnter (e);
    if (onMouseEnter)
        onMouseEnter();
}

void MenuBarButton::mouseExit (const MouseEvent& e)
{
    Button::mouseExit (e);
    if (onMouseExit)
        onMouseExit();
}

void MenuBarButton::mouseDown (const MouseEvent& e)
{
    // Set before the hook and the base call, since both can run handlers that ask for it.
    rightClickInProgress = e.mods.isRightButtonDown();
    if (onMouseDown)
        onMouseDown();
    Button::mouseDown (e);
    rightClickInProgress = false;
}

void MenuBarButton::mouseUp (const MouseEvent& e)
{
    // Read again because a normal click fires inside Button::mouseUp, after the press has cleared
    // the flag.
    rightClickInProgress = e.mods.isRightButtonDown();
    Button::mouseUp (e);
    if (onMouseUp)
        onMouseUp();
    rightClickInProgress = false;
}

} // namespace juce
