/*
 * Steps a titled rotary knob through its layout, its drawing and the glide of its pointer to a new
 * value. Each paint moves the displayed angle a tenth of the way that is left, and a frame hook is
 * held while the glide lasts so that further paints follow. The tests paint by hand and read the
 * angle and the number of attached hooks after each paint.
 */
#include "library/widgets/VtStdRotarySlider.h"
#include "support/ImageProbe.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::Rectangle;
using juce::VtStdRotarySlider;

namespace
{
// The ticks are declared before the knob and so outlive it: a knob destroyed in mid-glide can
// still give its hook back.
struct StdRotarySlider : ::testing::Test
{
    juce::VtManualFrameTicks ticks;
    VtStdRotarySlider knob { "GAIN" };
    // Starts fully transparent, which is what lets a test find drawn pixels by their alpha.
    juce::Image image { juce::Image::ARGB, 100, 140, true };

    void SetUp() override
    {
        knob.setRange (0.0, 1.0);
        knob.setBounds (0, 0, 100, 140);
    }

    void paint()
    {
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
    }

    // Uses the value itself as the proportion of the sweep, which holds only for the range 0 to 1
    // set in SetUp.
    float angleOf (double value) const
    {
        const auto p = knob.getRotaryParameters();
        return p.startAngleRadians + (float) value * (p.endAngleRadians - p.startAngleRadians);
    }
};
}

TEST_F (StdRotarySlider, LaysOutTitleKnobAndValueBox)
{
    const auto layout = knob.getLookAndFeel().getSliderLayout (knob);
    // Box 100 / 1.25 = 80 by round(140 / 5.5) = 25, round(140 / 20) = 7 above the bottom.
    EXPECT_EQ (layout.textBoxBounds, Rectangle<int> (10, 108, 80, 25));
    // Title strip round(140 / 7) = 20 on top, the box's height off the bottom.
    EXPECT_EQ (layout.sliderBounds, Rectangle<int> (0, 20, 100, 95));

    // The size the slider reports, 100 x 30, is separate from the 80 x 25 at which the box is laid
    // out. The label's font height of 15 below is half of this 30, not of the 25.
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (knob.getTextBoxWidth(), 100);
    EXPECT_EQ (knob.getTextBoxHeight(), 30);
    EXPECT_TRUE (knob.isTextBoxEditable());

    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->getBounds(), layout.textBoxBounds);
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f) << "half the text box height";
        }
}

TEST_F (StdRotarySlider, FullRangeJumpGlidesSixtyFramesThenDropsItsHook)
{
    paint(); // the first paint takes the value's angle without gliding
    EXPECT_FALSE (knob.isGliding());
    EXPECT_EQ (ticks.getNumAttachments(), 0);

    knob.setValue (1.0, juce::dontSendNotification);
    const auto target = angleOf (1.0);
    int glidingPaints = 0;

    // The first pass is let in by its number, because the glide is known to have begun only after
    // a paint. The limit of 200 ends the loop if the glide never does.
    for (int frame = 1; frame <= 200 && (frame == 1 || knob.isGliding()); ++frame)
    {
        paint();
        ticks.frame(); // repaints the knob: on screen the next paint follows

        if (knob.isGliding())
        {
            ++glidingPaints;
            EXPECT_EQ (ticks.getNumAttachments(), 1) << "frame " << frame;
            EXPECT_LT (knob.getDisplayedAngle(), target);
        }
    }

    // After 60 paints 0.9^60, about 0.0018 of the sweep, is left. Tenths alone would never arrive,
    // so the exact match below means that the last paint jumps the remainder.
    EXPECT_EQ (glidingPaints, 60);
    EXPECT_EQ (ticks.getNumAttachments(), 0) << "the 61st paint drops the hook";
    EXPECT_FLOAT_EQ (knob.getDisplayedAngle(), target);
    // The hook is released by a paint, not from inside the frame callback that it is running.
    EXPECT_EQ (ticks.getDropsInsideCallback(), 0);
}

TEST_F (StdRotarySlider, EachFrameCoversATenthOfTheRemainingAngle)
{
    paint();
    knob.setValue (0.5, juce::dontSendNotification);
    const auto start = angleOf (0.0), target = angleOf (0.5);

    // No frame is fired here: the step belongs to the paint. The second one adds a tenth of the
    // remaining 0.9, giving 0.1 + 0.09 = 0.19.
    paint();
    EXPECT_NEAR (knob.getDisplayedAngle(), start + 0.1f * (target - start), 1.0e-5f);
    paint();
    EXPECT_NEAR (knob.getDisplayedAngle(), start + 0.19f * (target - start), 1.0e-5f);
}

TEST_F (StdRotarySlider, PressPutsThePointerOnTheValue)
{
    paint();
    knob.setValue (1.0, juce::dontSendNotification);
    paint();
    ASSERT_TRUE (knob.isGliding());

    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (SyntheticMouse::press (knob, centre));
    // Compared with the value as it stands after the press, so the check also holds if the press
    // itself changes the value.
    EXPECT_FLOAT_EQ (knob.getDisplayedAngle(), angleOf (knob.getValue()));

    paint();
    EXPECT_FALSE (knob.isGliding());
    EXPECT_EQ (ticks.getNumAttachments(), 0);
    knob.mouseUp (SyntheticMouse::press (knob, centre));
}

TEST_F (StdRotarySlider, DestroyedWhileGlidingLeavesNoHook)
{
    {
        VtStdRotarySlider other ("other");
        other.setBounds (0, 0, 100, 140);
        juce::Graphics g (image);
        other.paintEntireComponent (g, false);
        other.setValue (other.getMaximum(), juce::dontSendNotification);
        other.paintEntireComponent (g, false);
        // The fixture's own knob is never painted in this test, so the one hook belongs to the
        // local knob.
        ASSERT_EQ (ticks.getNumAttachments(), 1);
    }

    EXPECT_EQ (ticks.getNumAttachments(), 0);
    // A hook left behind would now call into the destroyed knob.
    ticks.frame();
}

TEST_F (StdRotarySlider, DrawsTitleKnobAndPointerAtTheValue)
{
    knob.setValue (0.5, juce::dontSendNotification); // halfway between the default angles: straight up
    paint();

    // Knob area (0, 20, 100, 95): radius 37.5 about (50, 67.5); the pointer runs up from 31.25 above the centre.
    const auto fill = image.getPixelAt (30, 67);
    // 22.5 above the centre, within the pointer's reach of 31.25. The fill sample lies 20 to the
    // left, clear of the pointer, and the one below the centre would differ if the pointer were
    // upside down.
    const auto pointer = image.getPixelAt (50, 45);
    EXPECT_NE (pointer, fill) << "pointer straight up";
    EXPECT_EQ (image.getPixelAt (50, 85), fill) << "nothing below the centre";

    bool titleDrawn = false;
    for (int y = 0; y < 20 && ! titleDrawn; ++y)
        for (int x = 0; x < 100 && ! titleDrawn; ++x)
            titleDrawn = image.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_TRUE (titleDrawn) << "the name above the knob";
}
