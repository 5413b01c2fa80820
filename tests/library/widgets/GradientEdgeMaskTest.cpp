/*
 * Checks a mask that covers the edges of an area with a solid band followed by a fade towards the
 * inside. One test reads the stored gradients after the widths and size are set, and the others
 * paint into an image and probe single pixels. The widths and switches are passed in the order
 * bottom, top, left, right, and the gradients depend on both the widths and the size.
 */
#include "library/widgets/GradientEdgeMask.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::GradientEdgeMask;
using juce::Point;

namespace
{
struct EndsCase
{
    GradientEdgeMask::Edge edge;
    const char* label;
    Point<float> from, to;
};

// Lets a failed expectation name the edge instead of dumping the struct's bytes.
std::ostream& operator<< (std::ostream& os, const EndsCase& c) { return os << c.label; }
}

TEST (GradientEdgeMask, UpdateSpansEachStoredGradientOverItsFadeBandAndKeepsItsColours)
{
    GradientEdgeMask mask;
    mask.setEdgeColours (GradientEdgeMask::left, juce::Colours::red, juce::Colours::blue);
    mask.setSolidWidths (1, 2, 3, 4);
    mask.setFadeWidths (10, 20, 30, 40);
    mask.setSize (400, 300);

    // Each fade starts where its solid band stops. Bottom: 300 - 1 = 299 is the outer end and 299
    // - 10 = 289 the inner one. Right: 400 - 4 = 396 and 396 - 40 = 356. Top and left count up
    // from zero, 2 to 22 and 3 to 33. The first point is the one with the smaller coordinate, so
    // it is the outer end for top and left but the inner end for bottom and right.
    const EndsCase cases[] = {
        { GradientEdgeMask::bottom, "bottom", { 0, 289 }, { 0, 299 } },
        { GradientEdgeMask::top, "top", { 0, 2 }, { 0, 22 } },
        { GradientEdgeMask::left, "left", { 3, 0 }, { 33, 0 } },
        { GradientEdgeMask::right, "right", { 356, 0 }, { 396, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto& g = mask.edgeGradients[(size_t) c.edge];
        EXPECT_EQ (g.point1, c.from) << c;
        EXPECT_EQ (g.point2, c.to) << c;
        ASSERT_EQ (g.getNumColours(), 2) << c;
    }

    EXPECT_EQ (mask.edgeGradients[GradientEdgeMask::left].getColour (0), juce::Colours::red);
    EXPECT_EQ (mask.edgeGradients[GradientEdgeMask::left].getColour (1), juce::Colours::blue);
    EXPECT_EQ (mask.edgeGradients[GradientEdgeMask::top].getColour (0), juce::Colour()) << "never coloured: transparent black";
}

TEST (GradientEdgeMask, PaintsSolidBandThenFadesInwardsOnEnabledEdges)
{
    const juce::Colour edge (0xff181419u);
    GradientEdgeMask mask;
    mask.setEdges (true, false, true, false);
    mask.setSolidWidths (0, 0, 30, 0);
    mask.setFadeWidths (80, 80, 80, 80);
    mask.setSize (400, 300);

    // The left edge is solid over columns 0 to 29 and fades over 30 to 109, so column 35 is about
    // 93% opaque and column 105 about 6%. The bottom edge has no solid band and fades over rows
    // 220 to 299. The pixel at (200, 150) lies in neither band.
    const auto image = ImageProbe::paint (400, 300, [&] (juce::Graphics& g) { mask.paint (g, edge); });
    EXPECT_EQ (image.getPixelAt (10, 100), edge) << "solid left band";
    EXPECT_GT (image.getPixelAt (35, 100).getAlpha(), 220) << "fade starts opaque";
    EXPECT_LT (image.getPixelAt (105, 100).getAlpha(), 20) << "and ends clear";
    EXPECT_EQ (image.getPixelAt (200, 150).getAlpha(), 0) << "inside nothing";
    EXPECT_GT (image.getPixelAt (200, 298).getAlpha(), 240) << "bottom fade ends at the edge";
    EXPECT_EQ (image.getPixelAt (200, 0).getAlpha(), 0) << "top edge off";
    EXPECT_EQ (image.getPixelAt (398, 150).getAlpha(), 0) << "right edge off";
}

TEST (GradientEdgeMask, ZeroWidthsAndSizeDrawNothing)
{
    GradientEdgeMask mask;
    mask.setEdges (true, true, true, true);
    mask.setFadeWidths (0, 0, 0, 0);
    mask.setSize (50, 50);
    auto image = ImageProbe::paint (50, 50, [&] (juce::Graphics& g) { mask.paint (g, juce::Colours::white); });
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    // Here the fade widths keep their defaults and the size is zero, although the image painted
    // into is not.
    GradientEdgeMask empty;
    empty.setEdges (true, true, true, true);
    empty.setSize (0, 0);
    image = ImageProbe::paint (50, 50, [&] (juce::Graphics& g) { empty.paint (g, juce::Colours::white); });
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}
