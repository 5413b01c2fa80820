/*
 * Tests the curve nodes at three levels: pixels painted by a flat test curve, the dB to pixel
 * transform with the ranges passed down the tree, and the rules for visual states and fades. The
 * paint tests render into an image and read alpha values from one column. The state and fade tests
 * need no image, since they compare targets and single alpha steps directly.
 */
#include "plugin/chart/GraphNodeTreeTestNodes.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

namespace
{
// A flat +5.9 dB curve on a 100 x 200 pixel chart over -20..+20 dB lies at
// row (20 - 5.9) * 200 / 40 = 70.5.
struct FlatCurve : ::testing::Test
{
    FlatTestNode node { 5.9f };

    void SetUp() override
    {
        node.setDbRange ({ -20.0f, 20.0f }, true);
        node.setSize (100, 200, true);
    }

    // Passing 0 for one alpha isolates the other, so a test sees just the fill or just the line.
    // The image starts out transparent, which makes a pixel's alpha the node's own contribution.
    juce::Image painted (float fill, float line)
    {
        node.setAlphas (fill, line);
        juce::Image image (juce::Image::ARGB, 100, 200, true);
        juce::Graphics g (image);
        node.paint (g);
        return image;
    }

    static int alpha (const juce::Image& image, int y) { return image.getPixelAt (50, y).getAlpha(); }
};
} // namespace

TEST_F (FlatCurve, LineCoversItsRowAndTheFillReachesDownToZeroDb)
{
    const auto line = painted (0.0f, 1.0f);
    // At scale 1 the line is one pixel wide, so centred on 70.5 it covers exactly row 70 and
    // leaves no blurred neighbours.
    EXPECT_EQ (alpha (line, 69), 0);
    EXPECT_EQ (alpha (line, 70), 255);
    EXPECT_EQ (alpha (line, 71), 0);

    const auto fill = painted (1.0f, 0.0f);
    EXPECT_EQ (alpha (fill, 69), 0);
    EXPECT_NEAR (alpha (fill, 70), 128, 2); // half of row 70 lies under the curve
    for (int y : { 71, 85, 99 })
        EXPECT_EQ (alpha (fill, y), 255) << "row " << y;
    // 0 dB lies at row 20 * 200 / 40 = 100, so row 99 is the last filled one.
    for (int y : { 100, 150, 199 })
        EXPECT_EQ (alpha (fill, y), 0) << "row " << y;

    // The two paints above reuse the stored path: the curve is computed once, during setup.
    EXPECT_EQ (node.curvesLaid, 1);
}

TEST_F (FlatCurve, StrokeIsScalePixelsWide)
{
    // Setup built the path at scale 1, so it is rebuilt here before painting at scale 2.
    node.setScaleRecursive (2.0f);
    node.rebuildPath();
    const auto line = painted (0.0f, 1.0f);
    // 2 pixels centred on 70.5: rows 69.5 to 71.5
    EXPECT_NEAR (alpha (line, 69), 128, 2);
    EXPECT_EQ (alpha (line, 70), 255);
    EXPECT_NEAR (alpha (line, 71), 128, 2);
    EXPECT_EQ (alpha (line, 72), 0);
}

TEST_F (FlatCurve, AlphasAreDrawnAsRoundedBytes)
{
    // The byte is alpha * 255, rounded: 0.4 gives 102 and 0.05 gives 12.75, so 13. Values above 1
    // are held at 255.
    const std::pair<float, int> cases[] { { 1.0f, 255 }, { 1.3f, 255 }, { 0.4f, 102 }, { 0.05f, 13 }, { 0.0f, 0 } };
    for (auto [a, byte] : cases)
    {
        EXPECT_EQ (GraphColouredNode::alphaByte (a), byte) << "alpha " << a;
        // Row 90 is well inside the filled rows 71 to 99, so its alpha is the fill byte without
        // any edge blending.
        EXPECT_EQ (alpha (painted (a, 0.0f), 90), byte) << "fill alpha " << a;
    }
}

TEST (GraphNodeWithPath, NoHeightOrNoDbRangeKeepsTheIdentityTransform)
{
    struct Case
    {
        const char* name;
        juce::Range<float> db;
        int w, h;
    };
    // Each case breaks one input and leaves the others usable. A zero height has no pixels to map
    // to, and an empty range has no span to divide by.
    const Case cases[] { { "height 0", { -20.0f, 20.0f }, 100, 0 }, { "empty dB range", { 5.0f, 5.0f }, 100, 200 } };

    for (auto& c : cases)
    {
        FlatTestNode node (5.9f);
        node.setDbRange (c.db, true);
        node.setSize (c.w, c.h, true);
        EXPECT_TRUE (node.getDbToPixel().isIdentity()) << c.name;
    }

    // The counterpart with valid input: +20 dB maps to row 0, -20 dB to row 200, and x stays as it
    // was.
    FlatTestNode mapped (0.0f);
    mapped.setDbRange ({ -20.0f, 20.0f }, true);
    mapped.setSize (100, 200, true);
    juce::Point<float> top (3.0f, 20.0f), bottom (3.0f, -20.0f);
    mapped.getDbToPixel().transformPoint (top.x, top.y);
    mapped.getDbToPixel().transformPoint (bottom.x, bottom.y);
    EXPECT_EQ (top, juce::Point<float> (3.0f, 0.0f));
    EXPECT_EQ (bottom, juce::Point<float> (3.0f, 200.0f));
}

TEST (GraphNode, RangesAndSizesReachEveryDescendantOnlyWhenPropagated)
{
    GraphNodeWithPath* leaf = nullptr;
    CountingChannelGraph root;
    {
        auto child = std::make_unique<FlatTestNode> (0.0f);
        // Take the raw pointer before the move; from then on the root owns the leaf, and the
        // pointer is valid as long as the root lives.
        leaf = child.get();
        root.addChild (std::move (child));
    }
    EXPECT_EQ (leaf->getParentNode(), &root);

    root.setDbRange ({ -10.0f, 10.0f }, false);
    root.setFreqRange ({ 20.0f, 20000.0f }, false);
    // Without propagation the leaf still has its defaults, an empty dB range and 10 to 50000 Hz.
    EXPECT_EQ (leaf->getDbRange(), juce::Range<float> (0.0f, 0.0f));
    EXPECT_EQ (leaf->getFreqRange(), juce::Range<float> (10.0f, 50000.0f));

    root.setDbRange ({ -10.0f, 10.0f }, true);
    root.setFreqRange ({ 20.0f, 20000.0f }, true);
    root.setSize (300, 120, true);
    EXPECT_EQ (leaf->getDbRange(), juce::Range<float> (-10.0f, 10.0f));
    EXPECT_EQ (leaf->getFreqRange(), juce::Range<float> (20.0f, 20000.0f));
    EXPECT_EQ (leaf->getNodeWidth(), 300);
    EXPECT_EQ (leaf->getNodeHeight(), 120);
}

// The seven states and what each aims for; a repeated equal state sets nothing.
TEST (GraphColouredNode, FlagsChooseTheVisualStateAndItsTargets)
{
    using S = ChartVisualState;
    struct Case
    {
        bool over, active, dragged, hovered;
        S state;
        float fill, line;
    };
    // The order of precedence shows in the rows: with the mouse off the editor the other flags
    // don't matter, and a drag wins over a hover.
    const Case cases[] {
        { false, true, true, true, S::hidden, 0.0f, 0.0f },
        { true, true, false, false, S::active, 0.0f, 0.4f },
        { true, true, true, true, S::activeDragged, 0.55f, 0.1f },
        { true, true, false, true, S::activeHovered, 0.2f, 0.4f },
        { true, false, false, false, S::inactive, 0.0f, 0.2f },
        { true, false, true, false, S::inactiveDragged, 0.3f, 0.05f },
        { true, false, false, true, S::inactiveHovered, 0.1f, 0.2f },
    };

    for (auto& c : cases)
    {
        FlatTestNode node (0.0f);
        node.setActive (c.active);
        node.setDragged (c.dragged);
        node.setHovered (c.hovered);
        node.setMouseOverEditor (c.over);
        EXPECT_EQ ((int) node.getVisualState(), (int) c.state);
        // Exact comparison works because these are the stored targets, not alphas that a fade has
        // stepped towards.
        EXPECT_EQ (node.getFillTarget(), c.fill) << "state " << (int) c.state;
        EXPECT_EQ (node.getLineTarget(), c.line) << "state " << (int) c.state;
    }
}

TEST (GraphColouredNode, FadeLawStopsAtTheTarget)
{
    struct Case
    {
        float current, velocity, target;
        double ms;
        float expected;
    };
    // A velocity is the distance to cover divided by 250 ms. 0.2 / 250 is 0.0008 per ms, so 100 ms
    // give 0.08, while 400 ms would give 0.32 and are held at 0.2. With zero velocity the alpha
    // stays put, even away from its target.
    const Case cases[] {
        // clang-format off
        { 0.0f, 0.2f / 250.0f, 0.2f, 100.0, 0.08f },
        { 0.0f, 0.2f / 250.0f, 0.2f, 400.0, 0.2f },   // stops at the target
        { 0.4f, -0.4f / 250.0f, 0.0f, 100.0, 0.24f },
        { 0.4f, -0.4f / 250.0f, 0.0f, 300.0, 0.0f },
        { 0.3f, 0.0f, 1.0f, 100.0, 0.3f },
        // clang-format on
    };
    for (auto& c : cases)
        EXPECT_NEAR (GraphColouredNode::stepAlpha (c.current, c.velocity, c.target, c.ms), c.expected, 1.0e-6)
            << c.current << " at " << c.velocity << "/ms for " << c.ms << " ms towards " << c.target;
}
