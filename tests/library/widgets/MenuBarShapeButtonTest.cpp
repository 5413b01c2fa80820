/*
 * Follows a button's shape through first placement, layout and replacement.
 */
#include "library/widgets/MenuBarShapeButton.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

TEST (MenuBarShapeButton, AFirstShapeWaitsForTheLayoutALaterOneTakesTheOldHeight)
{
    juce::MenuBarShapeButton b;
    b.setBounds (0, 0, 50, 50);
    juce::Path square;
    square.addRectangle (100.0f, 100.0f, 10.0f, 10.0f);

    b.setShape (square);
    EXPECT_EQ (b.getShape().getBounds(), square.getBounds());

    // The layout scales the 10 x 10 square to height 20 and centres it in the 50 x 50 button: (50
    // - 20) / 2 = 15.
    b.setContentHeight (20.0f);
    EXPECT_EQ (b.getShape().getBounds(), juce::Rectangle<float> (15.0f, 15.0f, 20.0f, 20.0f));

    juce::Path wide;
    wide.addRectangle (0.0f, 0.0f, 40.0f, 10.0f);
    b.setShape (wide);
    EXPECT_EQ (b.getShape().getBounds(), juce::Rectangle<float> (15.0f, 22.5f, 20.0f, 5.0f))
        << "into (15, 15, 20, 20): the old height, inset by half the rest";
    // The width comes from the current shape's proportions, 4 to 1, so height 10 gives 40.
    EXPECT_EQ (b.getWidthForHeight (10.0f), 40);
}
