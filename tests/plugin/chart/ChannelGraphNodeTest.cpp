/*
 * Checks the total curve and the band curves that ChannelGraphNode draws, along with its alphas
 * and the order in which it paints the bands. Tests set parameters through the ChartTree fixture
 * and read the curves back in dB at a pixel column, where 85 stands for 20 Hz, 282 for 100 Hz and
 * 762 for 5 kHz. Bands are named by single bits from 1 to 32. Curves change with the write on the
 * message thread, but alphas fade, so finishAnimation has to run before they are compared.
 */
#include "plugin/chart/ChannelGraphNode.h"
#include "ChartTreeFixture.h"

namespace
{
using ChannelGraphNodeTest = ChartTree;

// The floor is slightly below zero, -0.022 dB, and that tells it apart from the exact 0 drawn with
// ENGAGE off.
TEST_F (ChannelGraphNodeTest, TotalWithEveryKnobAtZeroLiesAtTheNetworksFloorInEveryColumn)
{
    for (int x = 0; x < chartWidth; ++x)
        ASSERT_NEAR (totalDb (x), -0.022f, 0.001f) << "column " << x;
}

TEST_F (ChannelGraphNodeTest, TotalFollowsEachBandAndMatchesTheNetworkModel)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> settings;
        int column;
        float db;
    };
    const Case cases[] {
        { "LO BOOST 10 at 100 Hz", { { LO_BOOST, 10.0f }, { LO_HZ, 3.0f } }, 282, 14.20f },
        { "LO CUT 10 at 20 Hz", { { LO_CUT, 10.0f }, { LO_HZ, 0.0f } }, 85, -17.22f },
        { "HI CUT 10 at 5 kHz", { { HI_CUT, 10.0f }, { HI_CUT_KHZ, 0.0f } }, 762, -15.05f },
    };
    for (const auto& c : cases)
    {
        // Takes the previous row's boost or cut out again, as the total adds up whatever is still
        // turned up.
        store->setAutomatableValue (nullptr, LO_BOOST, 0.0f);
        store->setAutomatableValue (nullptr, LO_CUT, 0.0f);
        store->setAutomatableValue (nullptr, HI_CUT, 0.0f);
        for (auto [index, value] : c.settings)
            set (index, value);
        EXPECT_NEAR (totalDb (c.column), c.db, 0.01f) << c.what;

        // The model itself, at the column's own frequency.
        PassiveStateBlock model;
        // The model takes its settings from the store, so switch positions left by earlier rows
        // are the same on both sides. HI BOOST is fixed at 0, which holds only as long as no row
        // turns it up.
        model.setLoBoost (store->getAutomatableValue (LO_BOOST));
        model.setLoCut (store->getAutomatableValue (LO_CUT));
        model.setLoHz (store->getSwitchValue (LO_HZ));
        model.setHiCut (store->getAutomatableValue (HI_CUT));
        model.setHiCutKHz (store->getSwitchValue (HI_CUT_KHZ));
        model.setHiBoost (0.0f);
        model.setHiBoostCurve (0.0f);
        model.setHiBoostKHz (store->getSwitchValue (HI_BOOST_KHZ));
        // The table checks the level to 0.01 dB; this checks that the chart holds the network's
        // own value for the column's exact frequency.
        EXPECT_FLOAT_EQ (totalDb (c.column), chart_probe::passiveDbAt (model.getNetwork(), columnHz (c.column))) << c.what;
    }
}

TEST_F (ChannelGraphNodeTest, EngageOffDrawsAFlatLineAtZeroWithItsOwnAlphas)
{
    set (LO_BOOST, 10.0f);
    set (ENGAGE, 0.0f);
    root->finishAnimation();
    for (int x = 0; x < chartWidth; ++x)
        ASSERT_EQ (totalDb (x), 0.0f) << "column " << x;
    EXPECT_FLOAT_EQ (channel->getLineAlpha(), 0.7f);
    setNa (MOUSE_OVER_FILTER, 128);
    root->finishAnimation();
    EXPECT_FLOAT_EQ (channel->getFillAlpha(), 0.05f);

    set (ENGAGE, 1.0f);
    root->finishAnimation();
    EXPECT_GT (totalDb (85), 10.0f) << "LO BOOST 10 at 20 Hz is back";
    EXPECT_FLOAT_EQ (channel->getLineAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (channel->getFillAlpha(), 0.1f);
    // Hovering a single band takes the fill of the total away, while 128, which is none of the six
    // band bits, keeps it.
    setNa (MOUSE_OVER_FILTER, 4);
    root->finishAnimation();
    EXPECT_FLOAT_EQ (channel->getFillAlpha(), 0.0f);
}

TEST_F (ChannelGraphNodeTest, HighPassAt24DbPerOctaveEntersTheTotalTwiceAndLeavesItWhenOff)
{
    set (HPF_FREQUENCY, 20.0f);
    set (HPF_SLOPE, 1.0f);
    set (HPF_ENGAGE, 1.0f);
    // At its cutoff the band is 6.01 dB down, two passes of about 3 dB each. With the floor the
    // total is -6.01 - 0.022 = -6.03, inside the tolerance.
    EXPECT_NEAR (totalDb (85), -6.04f, 0.02f);
    EXPECT_NEAR (bandDb (1, 85), -6.01f, 0.02f);

    set (HPF_ENGAGE, 0.0f);
    EXPECT_NEAR (totalDb (85), -0.022f, 0.001f);
    EXPECT_NEAR (bandDb (1, 85), -6.01f, 0.02f) << "the band keeps its shape";
    EXPECT_FALSE (handle (1).isActive());
}

TEST_F (ChannelGraphNodeTest, PaintOrderPutsTheHoveredBandLast)
{
    struct Case
    {
        int hovered;
        std::vector<int> order;
    };
    // Only a value equal to one band moves that band to the end. 128 matches none and 12 is 4 and
    // 8 together, so both leave the order as it is.
    const Case cases[] {
        { 32, { 1, 2, 4, 8, 16, 32 } },
        { 4, { 1, 2, 8, 16, 32, 4 } },
        { 1, { 2, 4, 8, 16, 32, 1 } },
        { 128, { 1, 2, 4, 8, 16, 32 } },
        { 12, { 1, 2, 4, 8, 16, 32 } },
    };
    for (const auto& c : cases)
    {
        setNa (MOUSE_OVER_FILTER, c.hovered);
        EXPECT_EQ (channel->getPaintOrder(), c.order) << "hovered " << c.hovered;
    }
}

TEST_F (ChannelGraphNodeTest, AStateRestoreOnAnotherThreadIsReadOnTheMessageThread)
{
    fromAnotherThread ([this] { set (LO_BOOST, 10.0f); set (LO_HZ, 3.0f); });
    EXPECT_NEAR (totalDb (282), -0.022f, 0.001f) << "nothing drawn off the message thread";
    ASSERT_TRUE (runMessagesUntil ([this] { return std::abs (totalDb (282) - 14.20f) < 0.01f; }));
    EXPECT_NEAR (bandDb (4, 282), 14.20f, 0.01f);
}

TEST_F (ChannelGraphNodeTest, PaintsCurvesAndHandlesInsideTheChart)
{
    // Without the mouse over the editor the markers are hidden, and the pixel test at the handle's
    // centre would find no marker.
    setNa (MOUSE_OVER_EDITOR, true);
    set (LO_BOOST, 10.0f);
    root->finishAnimation();
    juce::Image image (juce::Image::ARGB, chartWidth, chartHeight, true);
    {
        juce::Graphics g (image);
        root->paintEntireComponent (g, false);
    }
    const auto centre = handle (4).getBounds().getCentre().toInt();
    EXPECT_GT (alphaAt (image, centre.x, centre.y), 200) << "marker body at " << centre.toString();
    EXPECT_GT (alphaAt (image, 500, 200), 0) << "the total curve crosses the middle row";
}
} // namespace
