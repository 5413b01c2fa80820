/*
 * Shows the link state by colour: active when connected, blinking when units are available but not
 * connected, else idle. Both setters feed update, which restarts from a known phase.
 */
#include "library/widgets/MenuBarUsbButton.h"

#include "library/widgets/VtToolkitArt.h"

namespace juce
{

MenuBarUsbButton::MenuBarUsbButton()
{
    setShape (VtToolkitArt::outline (VtToolkitArt::Outline::unitConnection));
}

MenuBarUsbButton::~MenuBarUsbButton()
{
    stopTimer();
}

void MenuBarUsbButton::setColours (const MenuColourScheme& scheme)
{
    idleColour = scheme[MenuColourScheme::normalContent];
    activeColour = scheme[MenuColourScheme::accent];
    MenuBarShapeButton::setColours (scheme);
    // Must follow the base call, which resets normalColour to the scheme's normal colour.
    normalColour = blinkPhase ? activeColour : idleColour;
    repaint();
}

void MenuBarUsbButton::setConnected (bool c)
{
    if (c == connected)
        return;

    connected = c;
    update();
}

void MenuBarUsbButton::setUnitsAvailable (int count)
{
    const bool u = count > 0;
    // Only crossing zero matters: going from 2 units to 3 does not restart the blink.
    if (u == unitsAvailable)
        return;

    unitsAvailable = u;
    update();
}

void MenuBarUsbButton::update()
{
    stopTimer();
    // A blink starts in the idle colour and turns active at the first tick.
    blinkPhase = connected;

    if (! connected && unitsAvailable)
        startTimer (blinkPeriodMs);

    normalColour = connected ? activeColour : idleColour;
    repaint();
}

void MenuBarUsbButton::timerCallback()
{
    blinkPhase = ! blinkPhase;
    normalColour = blinkPhase ? activeColour : idleColour;
    repaint();
}

} // namespace juce
