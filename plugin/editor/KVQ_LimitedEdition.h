#pragma once

#include <JuceHeader.h>

/** The limited-edition lettering; it also keeps the main view's record of the
    edition flag. */
class KVQ_LimitedEdition : public juce::Component
{
public:
    KVQ_LimitedEdition();

    void setLogoColour (juce::Colour c)
    {
        colour = c;
        repaint();
    }
    bool isLimited = false;

    void paint (juce::Graphics&) override;

private:
    juce::Font font;
    juce::Colour colour { 0xffffffffu };
};
