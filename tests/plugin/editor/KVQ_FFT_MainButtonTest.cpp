/*
 * Checks the round main button: its whole-pixel sizes at three heights, its look in three states,
 * and a button with no height. The images are expected to exist as soon as setSize returns, so the
 * painting tests set the size first, then paint into an image and compare single pixels. The
 * toggle state reaches the painting through the button itself, the pressed state as an argument.
 */
#include "plugin/editor/KVQ_FFT_MainButton.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

namespace
{
struct GeometryCase
{
    int height, body, shadow, disc1, disc2, disc3, face;
};

std::ostream& operator<< (std::ostream& os, const GeometryCase& c) { return os << "H " << c.height; }

TEST (KVQ_FFT_MainButtonTest, GeometryKeepsTheDiscsConcentricOnWholePixels)
{
    // Each expected size is even, like its height, so the margin on either side is a whole number
    // of pixels and the circles share one centre. At 70 the body of 62 leaves 4 px on each side.
    for (auto c : { GeometryCase { 70, 62, 64, 60, 50, 40, 18 }, GeometryCase { 78, 70, 72, 68, 56, 46, 22 },
                    GeometryCase { 140, 126, 128, 122, 100, 82, 40 } })
    {
        const KVQ_FFT_MainButton::Geometry g (c.height);
        EXPECT_EQ (g.body, c.body) << c;
        EXPECT_EQ (g.shadow, c.shadow) << c;
        EXPECT_EQ (g.disc1, c.disc1) << c;
        EXPECT_EQ (g.disc2, c.disc2) << c;
        EXPECT_EQ (g.disc3, c.disc3) << c;
        EXPECT_EQ (g.face, c.face) << c;
    }
}

juce::Image paintButton (KVQ_FFT_MainButton& b, bool on, bool down)
{
    b.setToggleState (on, juce::dontSendNotification);
    return ImageProbe::paint (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { b.paintButton (g, false, down); });
}

TEST (KVQ_FFT_MainButtonTest, FaceIsGreyOffRedOnAndTheVignetteDarkerWhilePressed)
{
    KVQ_FFT_MainButton b;
    EXPECT_TRUE (b.getClickingTogglesState());
    EXPECT_EQ (b.getName(), "button");
    b.setSize (70, 70);
    ASSERT_TRUE (b.bodyImage.isValid() && b.litImage.isValid() && b.vignetteImage.isValid());

    const auto off = paintButton (b, false, false);
    const auto on = paintButton (b, true, false);
    const auto down = paintButton (b, false, true);

    const auto centre = off.getPixelAt (35, 35);
    EXPECT_LT (std::abs ((int) centre.getRed() - (int) centre.getBlue()), 8) << "off: grey face " << centre.toDisplayString (true);
    const auto lit = on.getPixelAt (35, 35);
    EXPECT_GT (lit.getRed(), 200) << "on: red face";
    EXPECT_LT (lit.getGreen(), 80) << "on: red face";
    EXPECT_EQ (down.getPixelAt (35, 35), lit) << "pressed: the same red face";

    // On the inner disc, beyond half the vignette's radius.
    const juce::Point<int> rim (54, 35);
    // The point is 19 px right of the centre at 35, one pixel inside the edge of the 40 px wide
    // inner disc.
    EXPECT_LT (on.getPixelAt (rim.x, rim.y).getBrightness(), off.getPixelAt (rim.x, rim.y).getBrightness()) << "on: vignette";
    EXPECT_LT (down.getPixelAt (rim.x, rim.y).getBrightness(), on.getPixelAt (rim.x, rim.y).getBrightness())
        << "pressed: the full vignette";
    EXPECT_EQ (off.getPixelAt (0, 0).getAlpha(), 0) << "nothing in the corner";
}

TEST (KVQ_FFT_MainButtonTest, ZeroHeightMakesNoImage)
{
    KVQ_FFT_MainButton b;
    b.setSize (70, 0);
    EXPECT_FALSE (b.bodyImage.isValid() || b.litImage.isValid() || b.vignetteImage.isValid());
    juce::Image target (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (target);
    // No expectation follows: the test passes if painting a pressed button without images simply
    // returns.
    b.paintButton (g, false, true);
}
}
