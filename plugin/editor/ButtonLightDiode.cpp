#include "plugin/editor/ButtonLightDiode.h"

#include "plugin/editor/KnobImageRendering.h"

using namespace juce;

ButtonLightDiode::ButtonLightDiode()
{
    setInterceptsMouseClicks (false, false);
}

void ButtonLightDiode::setDiodeColour (Colour newColour)
{
    colour = newColour;
    if (getWidth() > 0)
        render();
}

void ButtonLightDiode::resized()
{
    render();
}

void ButtonLightDiode::render()
{
    // The lamp renderer keeps an image of the same width: start afresh so a
    // new colour or size always shows.
    image = {};
    if (getWidth() > 0)
        renderLampImage (image, (float) getWidth() / 2.0f, colour);
}
