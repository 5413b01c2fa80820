#include "plugin/editor/VtSnapshots.h"
#include "support/ImageProbe.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::VtSnapshots;

namespace
{
struct Strip : ::testing::Test
{
    VtSnapshots strip;
    std::vector<int> clicked;

    void SetUp() override
    {
        strip.setBounds (0, 0, 2664, 180);
        strip.onSnapshotClicked = [this] (int i) { clicked.push_back (i); };
    }

    // The red level at the middle of segment s of a digit cell (0 tens, 1 units) of a painted button.
    static int redAt (VtSnapshots::SnapshotNumber& b, const juce::Image& image, int cell, float x, float y)
    {
        const auto p = juce::Point<float> (x + (float) cell * 10.40f, y).transformedBy (b.getNumberTransform());
        return image.getPixelAt ((int) p.x, (int) p.y).getRed();
    }

    static juce::Image paintOf (VtSnapshots::SnapshotNumber& b)
    {
        auto image = ImageProbe::blank (b.getWidth(), b.getHeight());
        juce::Graphics g (image);
        b.paintEntireComponent (g, false);
        return image;
    }
};

// Middles of a few segments: 2 upper right, 3 lower right, 6 lower left, 7 upper left, 10 upper centre.
struct Probe
{
    float x, y;
};
const Probe upperRight { 18.57f, 10.95f }, lowerRight { 17.54f, 17.11f }, lowerLeft { 10.35f, 17.06f },
    upperLeft { 11.36f, 11.0f }, upperCentre { 15.45f, 11.2f };
}

TEST_F (Strip, LaysOutTwoRowsOfSixteenAtTheEditorSize)
{
    EXPECT_EQ (strip.getButton (0).getBounds(), juce::Rectangle<int> (372, 10, 120, 80));
    EXPECT_EQ (strip.getButton (16).getBounds(), juce::Rectangle<int> (372, 90, 120, 80));
    EXPECT_EQ (strip.getButton (15).getX(), 372 + 15 * 120);
    EXPECT_EQ (strip.getButton (0).getNumberArea(), juce::Rectangle<float> (10, 10, 100, 60)) << "382, 20 in the strip";
    EXPECT_EQ (strip.getButton (17).getNumberArea() + strip.getButton (17).getPosition().toFloat(),
               juce::Rectangle<float> (502, 100, 100, 60));

    // Taller than 9/97 of its width: the unit comes from the width.
    strip.setBounds (0, 0, 970, 200);
    EXPECT_EQ (strip.getButton (0).getBounds(), juce::Rectangle<int> (5, 60, 60, 40));
    EXPECT_EQ (strip.getButton (16).getBounds(), juce::Rectangle<int> (5, 100, 60, 40));
    EXPECT_EQ (strip.getButton (0).getNumberArea() + strip.getButton (0).getPosition().toFloat(),
               juce::Rectangle<float> (10, 65, 50, 30));
    EXPECT_EQ (strip.getButton (16).getNumberArea().getY() + 100.0f, 105.0f);
}

TEST_F (Strip, ShowsTheNumbersAsTwoDigitsLitWhenSelected)
{
    struct Case
    {
        int index;
        std::vector<std::tuple<int, Probe, bool>> segments;
    };
    for (auto& c : { Case { 0, { { 0, upperLeft, true }, { 0, upperCentre, false }, { 1, upperCentre, true }, { 1, upperLeft, false } } },
                     Case { 9, { { 0, upperCentre, true }, { 0, upperLeft, false }, { 1, upperLeft, true }, { 1, upperCentre, false } } },
                     Case { 31, { { 0, upperRight, true }, { 0, lowerLeft, false }, { 1, lowerLeft, true }, { 1, lowerRight, false } } } })
    {
        strip.setSelectedSnapshot (c.index);
        auto& b = strip.getButton (c.index);
        const auto image = paintOf (b);

        for (auto& [cell, probe, lit] : c.segments)
        {
            const int red = redAt (b, image, cell, probe.x, probe.y);
            if (lit)
                EXPECT_GT (red, 0xc0) << "button " << c.index + 1 << ", cell " << cell << " at " << probe.x << "," << probe.y;
            else
                EXPECT_LT (red, 0x40) << "button " << c.index + 1 << ", cell " << cell << " at " << probe.x << "," << probe.y;
        }
    }

    // Off, the same digits glow dimly.
    strip.setSelectedSnapshot (1);
    auto& first = strip.getButton (0);
    const int dim = redAt (first, paintOf (first), 1, upperCentre.x, upperCentre.y);
    EXPECT_GT (dim, 0x40);
    EXPECT_LT (dim, 0x80);
}

TEST_F (Strip, ReportsClicksThatLeaveAButtonOnAndNotTheOnesTurnedOff)
{
    // A click arrives as a message; each is awaited before the next.
    for (int i : { 4, 4, 7 })
    {
        const auto before = clicked.size();
        strip.getButton (i).triggerClick();
        ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&] { return clicked.size() > before; })) << "click on " << i;
    }

    EXPECT_EQ (clicked, (std::vector<int> { 4, 4, 7 }));
    EXPECT_FALSE (strip.getButton (4).getToggleState());
}

TEST_F (Strip, SelectingFromOutsideClampsAndCallsNoOne)
{
    strip.setSelectedSnapshot (40);
    EXPECT_TRUE (strip.getButton (31).getToggleState());
    strip.setSelectedSnapshot (-3);
    EXPECT_TRUE (strip.getButton (0).getToggleState());
    EXPECT_FALSE (strip.getButton (31).getToggleState()) << "one on at a time";
    EXPECT_TRUE (clicked.empty());
}

// The faces are built from layers the strip keeps for the last layout drawn.
// One pixel taller, the buttons keep their size but the digits sit elsewhere:
// those layers must not stand in for the first layout's. (A smaller layout
// drawn first makes sure the taller one draws layers of its own.)
TEST_F (Strip, FacesDrawnAfterAnotherLayoutWithButtonsOfTheSameSizeAreUnchanged)
{
    auto& button = strip.getButton (0);
    const auto before = button.getFace (false).createCopy();
    const auto size = button.getLocalBounds();
    const auto area = button.getNumberArea();

    strip.setBounds (0, 0, 2664, 90);
    strip.setBounds (0, 0, 2664, 181);
    ASSERT_EQ (button.getLocalBounds(), size);
    ASSERT_NE (button.getNumberArea(), area);

    strip.setBounds (0, 0, 2664, 180);
    EXPECT_EQ (ImageProbe::firstDifference (button.getFace (false), before), "");
}
