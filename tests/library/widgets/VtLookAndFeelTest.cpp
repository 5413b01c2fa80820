/*
 * Checks which typeface a look-and-feel picks for a font's style flags, and how a menu bar takes
 * its colours from that look. The typefaces are public fields that can be replaced or cleared, and
 * the choice is made anew from them at each request. The menu colours travel from the look's
 * scheme to the bar when the look is attached, and detaching it brings back the defaults.
 */
#include "library/widgets/VtLookAndFeel.h"
#include "library/widgets/VtMainMenu.h"
#include "plugin/shared/UiLook.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::Font;
using juce::Typeface;
using juce::VtLookAndFeel;

namespace
{
std::string nameOf (const Typeface::Ptr& t) { return t == nullptr ? "null" : t->getName().toStdString() + " " + t->getStyle().toStdString(); }

struct StyleCase
{
    const char* label;
    int flags;
    // A pointer to member names the field rather than a face, so the table can be written without
    // a look and is resolved against the one under test.
    Typeface::Ptr VtLookAndFeel::*expected;
};

std::ostream& operator<< (std::ostream& os, const StyleCase& c) { return os << c.label; }

// Gradient rows differ from their end colours by a few steps.
bool near (juce::Colour a, juce::Colour b)
{
    // Alpha is left out of the comparison.
    return std::abs (a.getRed() - b.getRed()) <= 4 && std::abs (a.getGreen() - b.getGreen()) <= 4 && std::abs (a.getBlue() - b.getBlue()) <= 4;
}
}

TEST (VtLookAndFeel, StyleFlagsChooseTheFaceAndUnderliningIsIgnored)
{
    VtLookAndFeel look;
    // Four different faces, so that every wrong choice shows.
    look.regularTypeface = UiFonts::regular().getTypefacePtr();
    look.boldTypeface = UiFonts::bold().getTypefacePtr();
    look.italicTypeface = UiFonts::script().getTypefacePtr();
    look.boldItalicTypeface = UiFonts::menuText().getTypefacePtr();

    // The underline flag is combined with each of the four styles, and the expected face is the
    // same with and without it. A switch over the whole flag value would fail here, as bold with
    // underline equals neither flag alone.
    const StyleCase cases[] = {
        { "plain", Font::plain, &VtLookAndFeel::regularTypeface },
        { "bold", Font::bold, &VtLookAndFeel::boldTypeface },
        { "italic", Font::italic, &VtLookAndFeel::italicTypeface },
        { "bold italic", Font::bold | Font::italic, &VtLookAndFeel::boldItalicTypeface },
        { "underlined", Font::underlined, &VtLookAndFeel::regularTypeface },
        { "bold underlined", Font::bold | Font::underlined, &VtLookAndFeel::boldTypeface },
        { "italic underlined", Font::italic | Font::underlined, &VtLookAndFeel::italicTypeface },
        { "all three", Font::bold | Font::italic | Font::underlined, &VtLookAndFeel::boldItalicTypeface },
    };

    for (const auto& c : cases)
    {
        const auto face = look.getTypefaceForFont (Font (14.0f, c.flags));
        // Compares addresses, so another instance of the same face would count as wrong. The names
        // serve the failure message.
        EXPECT_EQ (face.get(), (look.*c.expected).get()) << c << ": got " << nameOf (face) << ", expected " << nameOf (look.*c.expected);
    }
}

TEST (VtLookAndFeel, StartsWithTheEmbeddedFacesAndFallsBackToTheBaseWhenOneIsUnset)
{
    VtLookAndFeel look;
    const auto regular = UiFonts::regular().getTypefacePtr(), bold = UiFonts::bold().getTypefacePtr();

    // No separate italic faces are set at the start: italic gives the regular face and bold italic
    // the bold one.
    EXPECT_EQ (look.getTypefaceForFont (Font (14.0f, Font::plain)).get(), regular.get());
    EXPECT_EQ (look.getTypefaceForFont (Font (14.0f, Font::italic)).get(), regular.get());
    EXPECT_EQ (look.getTypefaceForFont (Font (14.0f, Font::bold)).get(), bold.get());
    EXPECT_EQ (look.getTypefaceForFont (Font (14.0f, Font::bold | Font::italic)).get(), bold.get());

    // With the field cleared, the request goes on to the base class. Which face comes back from
    // there is left open, as long as there is one and it is not the old bold.
    look.boldTypeface = nullptr;
    const auto fallback = look.getTypefaceForFont (Font (14.0f, Font::bold));
    EXPECT_NE (fallback, nullptr);
    EXPECT_NE (fallback.get(), bold.get()) << "the unset face is no longer chosen";
}

TEST (VtLookAndFeel, MenuBarTakesTheSchemeOfItsLookAndBackTheDefaults)
{
    VtLookAndFeel look;
    // Four colours that differ clearly from one another, so a mixed-up scheme entry cannot pass by
    // chance.
    const juce::Colour top (0xff102030u), bottom (0xff405060u), normal (0xff11ee22u), accent (0xffee1122u);
    look.menuColours.colours[juce::MenuColourScheme::backgroundTop] = top;
    look.menuColours.colours[juce::MenuColourScheme::backgroundBottom] = bottom;
    look.menuColours.colours[juce::MenuColourScheme::normalContent] = normal;
    look.menuColours.colours[juce::MenuColourScheme::accent] = accent;

    juce::VtMainMenu bar;
    bar.setBounds (0, 0, 2664, 50);
    // The scheme is filled in before this call, because setting a look is what makes JUCE notify
    // the component and its children.
    bar.setLookAndFeel (&look);

    EXPECT_EQ (bar.getButton (juce::VtMainMenu::copyButton)->getNormalColour(), normal);
    EXPECT_EQ (bar.snapshotLabel.getNormalColour(), normal);
    EXPECT_EQ (bar.getUsbButton().getNormalColour(), normal) << "idle USB button";

    // Left of the undo button nothing but the background is painted.
    const auto x = bar.getButton (juce::VtMainMenu::undoButton)->getX() - 5;
    auto image = ImageProbe::paint (2664, 50, [&] (juce::Graphics& g) { bar.paintEntireComponent (g, false); });
    EXPECT_TRUE (near (image.getPixelAt (x, 0), top)) << image.getPixelAt (x, 0).toDisplayString (true);
    // Row 47 is close to the end of the 50 px gradient but not on it, which is why near() allows a
    // few steps.
    EXPECT_TRUE (near (image.getPixelAt (x, 47), bottom)) << image.getPixelAt (x, 47).toDisplayString (true);

    // A button must not hold on to the colour it got from the look: without one it has to return
    // to the default scheme.
    bar.setLookAndFeel (nullptr);
    EXPECT_EQ (bar.getButton (juce::VtMainMenu::copyButton)->getNormalColour(), juce::MenuColourScheme::defaults()[juce::MenuColourScheme::normalContent]);
}
