#pragma once

#include <JuceHeader.h>

/** The maker's logo: its outline scaled to fit, proportions kept. */
class VtLogoComponent : public juce::Component
{
public:
    explicit VtLogoComponent (juce::Path outline);

    void setLogoColour (juce::Colour c)           { colour = c; repaint(); }
    /** The height the outline needs at a width. */
    int heightForWidth (int width) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Path outline;
    juce::Colour colour { 0x00000000u };
    juce::AffineTransform fitTransform;
};

/** The product title on two lines and the version under it. */
class KVQq_Logo : public juce::Component
{
public:
    KVQq_Logo();

    void setLogoColour (juce::Colour c)           { colour = c; repaint(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font font;
    float titleFontHeight = 16.0f, versionFontHeight = 9.0f;
    int secondLineTop = 14, versionTop = 30, titleLineHeight = 18, versionHeight = 10;
    juce::Colour colour { 0xffffffffu };
};

/** The limited-edition lettering; it also keeps the main view's record of the
    edition flag. */
class KVQ_LimitedEdition : public juce::Component
{
public:
    KVQ_LimitedEdition();

    void setLogoColour (juce::Colour c)           { colour = c; repaint(); }
    bool isLimited = false;

    void paint (juce::Graphics&) override;

private:
    juce::Font font;
    juce::Colour colour { 0xffffffffu };
};
