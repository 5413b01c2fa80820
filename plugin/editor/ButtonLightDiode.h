#pragma once

#include "plugin/editor/ButtonDiode.h"

/** The red lamp; it never takes clicks, so presses reach the socket's owner. */
class ButtonLightDiode : public ButtonDiode
{
public:
    ButtonLightDiode();

    /** Renders the lamp again in the new colour when it already has a size. */
    void setDiodeColour (juce::Colour);
    void resized() override;

private:
    void render();
};
