/*
 * Turns short labels into path outlines and judges them by their bounds, since the exact glyph
 * shapes depend on the font. A helper lays a text out in a box and returns the outline's
 * rectangle, which the justification and overflow tests compare with the box. The other tests
 * compare whole paths, to show that text is appended unless clearing is asked for and that both
 * overloads agree.
 */
#include "library/widgets/AddTextToPath.h"
#include "plugin/shared/UiLook.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using juce::addTextToPath;

namespace
{
juce::Font labelFont() { return UiFonts::regular().withHeight (20.0f); }

// Starts from a fresh path each time, so the bounds belong to this text alone. They enclose the
// drawn glyphs, not the line height or spacing, which is why callers compare with a tolerance.
juce::Rectangle<float> outlineOf (const juce::String& text, juce::Rectangle<float> box, int justification)
{
    juce::Path p;
    addTextToPath (p, labelFont(), text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                   juce::Justification (justification), 0.0f, false);
    return p.getBounds();
}
}

TEST (AddTextToPath, EmptyTextAddsNothingAndClearingIsOptIn)
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 5.0f, 5.0f);
    const auto before = p;

    addTextToPath (p, labelFont(), {}, 0.0f, 0.0f, 100.0f, 20.0f, juce::Justification::centred, 0.0f, false);
    EXPECT_TRUE (p == before) << "appending an empty text keeps the path";

    addTextToPath (p, labelFont(), "88", 0.0f, 0.0f, 100.0f, 20.0f, juce::Justification::centred, 0.0f, false);
    EXPECT_TRUE (p.getBounds().contains (before.getBounds())) << "a text is appended to what the path holds";

    // With the last argument true the old content goes even though there is no text to replace it.
    addTextToPath (p, labelFont(), {}, 0.0f, 0.0f, 100.0f, 20.0f, juce::Justification::centred, 0.0f, true);
    EXPECT_TRUE (p.isEmpty());
}

TEST (AddTextToPath, JustificationPlacesTheTextInItsBox)
{
    const juce::Rectangle<float> box (10.0f, 10.0f, 200.0f, 40.0f);

    struct Case
    {
        int justification;
        const char* label;
    };

    // The numbers are JUCE's justification flags added up: 34 is 32 (vertically centred) + 2
    // (right), 36 is 32 + 4 (horizontally centred), and 10 is 8 (top) + 2.
    for (auto c : { Case { 34, "centred-right" }, Case { 36, "centred" }, Case { 10, "top-right" } })
    {
        const auto r = outlineOf ("88", box, c.justification);
        ASSERT_FALSE (r.isEmpty()) << c.label;
        EXPECT_TRUE (box.contains (r)) << c.label << ": " << r.toString();

        if (c.justification == 36)
            EXPECT_NEAR (r.getCentreX(), box.getCentreX(), 1.0f) << c.label;
        else
            EXPECT_NEAR (r.getRight(), box.getRight(), 2.0f) << c.label;

        if (c.justification == 10)
            EXPECT_LT (r.getY(), box.getY() + 8.0f) << c.label << ": at the top";
        else
            EXPECT_NEAR (r.getCentreY(), box.getCentreY(), 3.0f) << c.label << ": vertically centred";
    }
}

TEST (AddTextToPath, LongTextStaysInItsBox)
{
    // Far too narrow for the label at this font height, so the text must be shortened or squeezed.
    // Half a pixel of slack is left on either side.
    const juce::Rectangle<float> box (0.0f, 0.0f, 50.0f, 24.0f);
    const auto r = outlineOf ("a label far too long for its little box", box, 36);

    ASSERT_FALSE (r.isEmpty());
    EXPECT_GE (r.getX(), box.getX() - 0.5f) << r.toString();
    EXPECT_LE (r.getRight(), box.getRight() + 0.5f) << r.toString();
}

TEST (AddTextToPath, RectangleFormAppendsLikeTheOther)
{
    // Both paths start with the same rectangle, so the comparison also catches an overload that
    // clears first.
    juce::Path a, b;
    a.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    b = a;

    addTextToPath (a, labelFont(), "1.5k", 3.0f, 4.0f, 60.0f, 30.0f, juce::Justification::centredRight, 0.0f, false);
    addTextToPath (b, labelFont(), "1.5k", { 3.0f, 4.0f, 60.0f, 30.0f }, juce::Justification::centredRight);

    EXPECT_TRUE (a == b);
}
