#pragma once

#include <JuceHeader.h>

/** The maker's logo: its outline scaled to fit, proportions kept. */
class VtLogoComponent : public juce::Component
{
public:
    explicit VtLogoComponent (juce::Path outline);

    void setLogoColour (juce::Colour c)
    {
        colour = c;
        repaint();
    }
    /** The height the outline needs at a width. */
    int heightForWidth (int width) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Path outline;
    juce::Colour colour { 0x00000000u };
    juce::AffineTransform fitTransform;
};
