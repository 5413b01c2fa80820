#pragma once

#include <JuceHeader.h>

/** The product title on two lines and the version under it. */
class KVQq_Logo : public juce::Component
{
public:
    KVQq_Logo();

    void setLogoColour (juce::Colour c)
    {
        colour = c;
        repaint();
    }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font font;
    float titleFontHeight = 16.0f, versionFontHeight = 9.0f;
    int secondLineTop = 14, versionTop = 30, titleLineHeight = 18, versionHeight = 10;
    juce::Colour colour { 0xffffffffu };
};
