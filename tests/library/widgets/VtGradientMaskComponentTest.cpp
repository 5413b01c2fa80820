/*
 * Paints an edge mask component into an image and reads single pixels to check its colours. The
 * component hands its size to the mask it owns, which places a gradient along the edges that are
 * switched on. Inside a solid band the colour is pure, and beyond it the colour fades towards the
 * middle.
 */
#include "library/widgets/VtGradientMaskComponent.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::GradientEdgeMask;

TEST (VtGradientMaskComponent, PaintsEachEdgeInItsOwnGradientColours)
{
    juce::VtGradientMaskComponent mask;
    mask.getMask().setEdges (false, false, true, true);
    // The left band covers x = 0 to 19 and the right one 390 to 399. The samples at 22 and 387 lie
    // about 3 px beyond them, where the fade has hardly begun.
    mask.getMask().setSolidWidths (0, 0, 20, 10);
    mask.setEdgeColours (GradientEdgeMask::left, juce::Colours::red, juce::Colours::red.withAlpha (0.0f));
    mask.setEdgeColours (GradientEdgeMask::right, juce::Colours::blue.withAlpha (0.0f), juce::Colours::blue);
    mask.setBounds (0, 0, 400, 100);

    const auto image = ImageProbe::paint (400, 100, [&] (juce::Graphics& g) { mask.paintEntireComponent (g, false); });
    EXPECT_EQ (image.getPixelAt (5, 50), juce::Colours::red) << "left solid band: the first stop";
    EXPECT_EQ (image.getPixelAt (395, 50), juce::Colours::blue) << "right solid band: the second stop";
    EXPECT_GT (image.getPixelAt (22, 50).getAlpha(), 220);
    EXPECT_EQ (image.getPixelAt (22, 50).getRed(), 255);
    EXPECT_GT (image.getPixelAt (387, 50).getAlpha(), 220);
    EXPECT_EQ (image.getPixelAt (387, 50).getBlue(), 255);
    EXPECT_EQ (image.getPixelAt (200, 50).getAlpha(), 0);

    // Both start as true, so the check fails unless the component really reports false.
    bool self = true, children = true;
    mask.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self) << "a mask lets clicks through to what it covers";
}

TEST (VtGradientMaskComponent, FollowsItsSizeAndDrawsNothingUncoloured)
{
    juce::VtGradientMaskComponent mask;
    mask.setBounds (0, 0, 300, 200);
    EXPECT_EQ (mask.getMask().width, 300);
    EXPECT_EQ (mask.getMask().height, 200);
    // The bottom gradient starts 80 px above the lower edge: 200 - 80 = 120.
    EXPECT_EQ (mask.getMask().edgeGradients[GradientEdgeMask::bottom].point1, juce::Point<float> (0, 120));

    const auto image = ImageProbe::paint (300, 200, [&] (juce::Graphics& g) { mask.paintEntireComponent (g, false); });
    EXPECT_EQ (image.getPixelAt (150, 199).getAlpha(), 0) << "gradients without colours are transparent";
}
