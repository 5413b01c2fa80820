#include "plugin/shared/UiLook.h"

#include "plugin/shared/EmbeddedResources.h"

const juce::Font& UiFonts::bold()
{
    static const juce::Font font = juce::Font (EmbeddedResources::createTypeface (EmbeddedResources::Face::bold))
                                       .withExtraKerningFactor (0.06f);
    return font;
}

const juce::Font& UiFonts::regular()
{
    static const juce::Font font { EmbeddedResources::createTypeface (EmbeddedResources::Face::regular) };
    return font;
}

const juce::Font& UiFonts::script()
{
    static const juce::Font font = juce::Font (EmbeddedResources::createTypeface (EmbeddedResources::Face::script))
                                       .withExtraKerningFactor (0.06f);
    return font;
}

const juce::Font& UiFonts::menuText()
{
    static const juce::Font font { EmbeddedResources::createTypeface (EmbeddedResources::Face::menuText) };
    return font;
}
