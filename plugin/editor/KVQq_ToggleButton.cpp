/*
 * Turns the mouse events of one push area into toggle-state changes that listeners hear
 * synchronously. In toggle mode pressedInside holds the side of the edge the pointer was last on;
 * in the other mode the owner's repeat state plays that part. Release and exit end either one
 * without a flip.
 */
#include "plugin/editor/KVQq_ToggleButton.h"

#include "plugin/editor/KVQq_Button.h"

using namespace juce;

KVQq_ToggleButton::KVQq_ToggleButton (KVQq_Button& o) : Button ({}), owner (o) {}

void KVQq_ToggleButton::flip()
{
    // Listeners have run by the time this returns, so on a press they hear the first step before
    // the owner is told to repeat.
    setToggleState (! getToggleState(), sendNotificationSync);
}

void KVQq_ToggleButton::mouseEnter (const MouseEvent& e)
{
    Button::mouseEnter (e);
}

void KVQq_ToggleButton::mouseExit (const MouseEvent& e)
{
    Button::mouseExit (e);
    if (owner.getClickMode() == KVQq_Button::toggleMode)
        pressedInside = false;
    else
        owner.stopRepeat();
}

void KVQq_ToggleButton::mouseDown (const MouseEvent& e)
{
    Button::mouseDown (e);
    flip();
    if (owner.getClickMode() == KVQq_Button::toggleMode)
        pressedInside = true;
    else
        owner.startRepeat();
}

void KVQq_ToggleButton::mouseDrag (const MouseEvent& e)
{
    Button::mouseDrag (e);
    const bool over = getLocalBounds().toFloat().contains (e.position);

    if (owner.getClickMode() == KVQq_Button::toggleMode)
    {
        // Dragging off undoes the press; dragging back on repeats it.
        if (over != pressedInside)
        {
            // Remembering the side limits each crossing to one flip: press, drag off and drag back
            // make three flips, which leaves the state changed once.
            pressedInside = over;
            flip();
        }
    }
    else if (over != owner.isRepeating())
    {
        flip();
        if (over)
            owner.startRepeat();
        else
            owner.stopRepeat();
    }
}

void KVQq_ToggleButton::mouseUp (const MouseEvent& e)
{
    Button::mouseUp (e);
    if (owner.getClickMode() == KVQq_Button::toggleMode)
        pressedInside = false;
    else
        owner.stopRepeat();
}

std::unique_ptr<AccessibilityHandler> KVQq_ToggleButton::createAccessibilityHandler()
{
    // The ignored role keeps this area out of what screen readers present.
    return std::make_unique<AccessibilityHandler> (*this, AccessibilityRole::ignored);
}

void KVQq_ToggleButton::paintButton (Graphics& g, bool isHighlighted, bool isDown)
{
    getLookAndFeel().drawButtonBackground (g, *this, Colours::transparentBlack, isHighlighted, isDown);
}
