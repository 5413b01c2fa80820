/*
 * Draws a dark socket and turns clicks and keys into onClick calls. The sign of positionIndex
 * picks the behaviour: a negative one flips its own isOn on a key press, while a switch position
 * also handles arrow keys and gets its own accessibility handler. resized renders the picture
 * once, for painting to reuse.
 */
#include "plugin/editor/ButtonDarkDiode.h"

#include "plugin/editor/KnobImageRendering.h"
#include "plugin/editor/VKVQ_DiodeAccessibilityHandler.h"

using namespace juce;

namespace
{
bool isActivationKey (const KeyPress& key)
{
    return key.isKeyCode (KeyPress::returnKey) || key.isKeyCode (KeyPress::spaceKey);
}
}

ButtonDarkDiode::ButtonDarkDiode (int index) : positionIndex (index)
{
    setWantsKeyboardFocus (true);
}

void ButtonDarkDiode::mouseDown (const MouseEvent&)
{
    onClick (thisPosition);
}

bool ButtonDarkDiode::keyPressed (const KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent component.
    if (! isEnabled())
        return false;

    if (positionIndex < 0)
    {
        if (! isActivationKey (key))
            return false;
        // Flipped before the call, so the callback already sees the new state.
        isOn = ! isOn;
        onClick (thisPosition);
        return true;
    }

    if (isActivationKey (key))
    {
        // A selected position still consumes the key but does not report itself again.
        if (! isOn)
            onClick (thisPosition);
        return true;
    }
    if (key.isKeyCode (KeyPress::leftKey) || key.isKeyCode (KeyPress::rightKey))
    {
        // Cleared first, so the callback runs with this socket already off.
        isOn = false;
        onClick (key.isKeyCode (KeyPress::leftKey) ? previous : next);
        return true;
    }
    return false;
}

void ButtonDarkDiode::resized()
{
    const float size = (float) getWidth();
    // A quarter of the width stays free on each side: at width 40 the border is 10 and the ring is
    // 20 across before roundEven.
    const float border = size / 4.0f;
    const float inner = (float) KnobImages::roundEven (size - 2.0f * border);

    image = KnobImages::makeImage (getWidth(), getWidth());
    if (! image.isValid() || inner <= 0.0f)
        return;

    Graphics g (image);
    const float t = inner / 7.5f;
    {
        // Restores the graphics state after the ring, so nothing set for it carries over to the
        // well.
        Graphics::ScopedSaveState state (g);
        const auto ring = KnobImages::makeGradient ({ 0.0f, 0.0f }, { inner, 0.0f }, false,
                                                    { { 0.0, 0xff8e7472 }, { 0.12, 0xff615e5e }, { 0.25, 0xfff5f5f5 }, { 0.38, 0xff484242 }, { 0.5, 0xff716a6a }, { 0.75, 0xff746967 }, { 1.0, 0xff8e7472 } });
        renderConicGradientImage (g, ring, inner, size, 0.0f, 0.0f, t);
    }

    const Rectangle<float> well (border + t, border + t, inner - 2.0f * t, inner - 2.0f * t);
    g.setColour (Colour (0xff646464u));
    g.fillEllipse (well);
    const float centre = size / 2.0f;
    // The brown is opaque in the centre and thins outwards, letting the grey below show through
    // towards the rim.
    g.setGradientFill (ColourGradient (Colour (0xff371c18u), centre, centre,
                                       Colour (0xd9371c18u), centre + (centre - border), centre, true));
    g.fillEllipse (well);
}

std::unique_ptr<AccessibilityHandler> ButtonDarkDiode::createAccessibilityHandler()
{
    if (positionIndex >= 0)
        return std::make_unique<VKVQ_DiodeAccessibilityHandler> (*this);
    return std::make_unique<AccessibilityHandler> (*this, AccessibilityRole::ignored);
}
