// This file includes the look header alone: it must compile without the
// command identifiers.
#include "plugin/shared/UiLook.h"
#include <gtest/gtest.h>

// Would clash with the identifiers if the look header pulled them in.
namespace CommandIds
{
[[maybe_unused]] constexpr int undo = 0;
}

TEST (UiPalette, ValuesIncludingTheDerivedOnes)
{
    const std::pair<juce::Colour, juce::uint32> colours[] = {
        // clang-format off
        { UiPalette::analyserBackground(), 0xff181419u },
        { UiPalette::lightGrey(), 0xffe8e8e8u },
        { UiPalette::darkGrey(), 0xff333333u },        // brightness 64 x 0.8 = 51.2 -> 51
        { UiPalette::whiteGlaze(), 0x20ffffffu },
        { UiPalette::faintWhiteGlaze(), 0x16ffffffu },
        { UiPalette::nearBlack(), 0xff1a1a1au },       // 64 x 0.4 = 25.6 rounds up to 26, not down
        { UiPalette::red(), 0xffff0000u },
        { UiPalette::filterRed(), 0xffff0005u },
        // clang-format on
    };

    for (auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb) << juce::String::toHexString ((int) argb);

    EXPECT_NE (UiPalette::red(), UiPalette::filterRed());
    EXPECT_EQ (BandColours::hpf(), UiPalette::filterRed());
    EXPECT_EQ (BandColours::lpf(), BandColours::hpf());
}

namespace
{
int inkedPixels (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    }

    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    return count;
}
}

TEST (UiFonts, HeightKerningAndEmbeddedFace)
{
    const auto& bold = UiFonts::bold();
    const auto& regular = UiFonts::regular();

    EXPECT_FLOAT_EQ (bold.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (bold.getExtraKerningFactor(), 0.06f);
    EXPECT_FLOAT_EQ (bold.getHorizontalScale(), 1.0f);
    EXPECT_FLOAT_EQ (regular.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (regular.getExtraKerningFactor(), 0.0f);

    // Made from the embedded faces, not a system fallback.
    EXPECT_EQ (bold.getTypefacePtr()->getName(), "Carlito");
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_EQ (regular.getTypefacePtr()->getName(), "Carlito");
    EXPECT_EQ (regular.getTypefacePtr()->getStyle(), "Regular");

    // Made once: every caller shares the same font and typeface.
    EXPECT_EQ (&UiFonts::bold(), &bold);
    EXPECT_EQ (UiFonts::bold().getTypefacePtr(), bold.getTypefacePtr());
}

TEST (UiFonts, RenderGlyphsAndBoldIsHeavier)
{
    auto boldInk = inkedPixels (UiFonts::bold(), "HEAT");
    auto regularInk = inkedPixels (UiFonts::regular(), "HEAT");

    EXPECT_GT (regularInk, 20);
    EXPECT_GT (boldInk, regularInk);

    // A copy with a new height keeps the shared original intact.
    auto bigger = UiFonts::bold().withHeight (28.0f);
    EXPECT_GT (inkedPixels (bigger, "HEAT"), boldInk);
    EXPECT_FLOAT_EQ (UiFonts::bold().getHeight(), 14.0f);
}
