#pragma once

#include <JuceHeader.h>

/** The parts of a product button that are drawn from one pre-rendered image:
    the dark sockets, the red lamp over the selected socket, and the clickable
    position labels of the switches. */
class ButtonDiode : public juce::Component
{
public:
    ButtonDiode() = default;

    void paint (juce::Graphics&) override;

    juce::Colour getDiodeColour() const noexcept { return colour; }
    const juce::Image& getImage() const noexcept { return image; }

protected:
    juce::Colour colour { 0xffff3b5eu };
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (ButtonDiode)
};
