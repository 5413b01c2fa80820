/*
 * Paints the buttons into images and reads pixels back to check how toggle, hover, press and
 * enabled state change their look. The tests call paintButton directly with the hover and press
 * flags, so no mouse or window is involved, while toggle and enabled state are set on the button
 * itself. Icons come from a function the test supplies, mostly plain white, so that the alpha of a
 * painted pixel equals the opacity the button applied.
 */
#include "plugin/editor/KVQ_FFT_InputFftButton.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

// KVQ_FFT_Button and the shape, text and channel buttons built on it.
namespace
{
// A white image of twice the button's size: what the button shows of it
// is its opacity.
void whiteImage (juce::Image& image, const int& w, const int& h, const juce::Colour&)
{
    image = juce::Image (juce::Image::ARGB, 2 * w, 2 * h, true);
    image.clear (image.getBounds(), juce::Colours::white);
}

template <typename ButtonType>
juce::Image paint (ButtonType& b, bool highlighted, bool down)
{
    return ImageProbe::paint (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { b.paintButton (g, highlighted, down); });
}

// Used for text, where the position of the glyphs is not known: the strongest pixel stands for the
// opacity of the whole.
int maxAlpha (const juce::Image& image)
{
    int a = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            a = juce::jmax (a, (int) image.getPixelAt (x, y).getAlpha());
    return a;
}

struct OpacityCase
{
    const char* name;
    bool on, highlighted, down;
    int alpha;
};

TEST (KVQ_FFT_ButtonTest, ImageOpacityFollowsTheState)
{
    KVQ_FFT_Button b;
    EXPECT_TRUE (b.getClickingTogglesState());
    // Has to be set before the size, since setSize is what renders the image.
    b.imageFunction = whiteImage;
    b.setSize (40, 20);
    ASSERT_TRUE (b.imageMade);
    EXPECT_EQ (b.buttonImage.getWidth(), 80) << "rendered at twice the size";

    // The rows also fix the precedence: on wins over down and hover, and down wins over hover. The
    // alphas are fractions of 255, for example 0.7 * 255 = 178.5, taken as 179 for hover.
    for (auto c : { OpacityCase { "on", true, true, true, 255 }, OpacityCase { "down", false, true, true, 128 },
                    OpacityCase { "hover", false, true, false, 179 }, OpacityCase { "idle", false, false, false, 102 } })
    {
        b.setToggleState (c.on, juce::dontSendNotification);
        const auto image = paint (b, c.highlighted, c.down);
        EXPECT_NEAR ((int) image.getPixelAt (20, 10).getAlpha(), c.alpha, 4) << c.name;
        EXPECT_NEAR ((int) image.getPixelAt (39, 19).getAlpha(), c.alpha, 4) << c.name << ": the half-size image covers the button";
    }
}

TEST (KVQ_FFT_ButtonTest, WithoutImageABoxInTheStateColourAndTheText)
{
    KVQ_FFT_Button b;
    b.setButtonText ("Freeze");
    b.setSize (60, 20);
    b.setToggleState (true, juce::dontSendNotification);
    // Pixel (2, 10) is close to the left edge, where the box shows without the text over it.
    EXPECT_EQ (paint (b, false, false).getPixelAt (2, 10), juce::Colour (0x26ffffff)) << "on colour";
    b.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (paint (b, false, true).getPixelAt (2, 10), juce::Colour (0x26ffffff)) << "down colour";
    EXPECT_EQ (paint (b, true, false).getPixelAt (2, 10), juce::Colour (0x1affffff)) << "hover colour";
    EXPECT_EQ (paint (b, false, false).getPixelAt (2, 10).getAlpha(), 0) << "off: no box";
    // Full strength would be 0.4 * 255 = 102; the lower bound leaves room for thin, antialiased
    // strokes.
    EXPECT_GT (maxAlpha (paint (b, false, false)), 60) << "the text at 0.4";
}

TEST (KVQ_FFT_ButtonTest, ShapeButtonShowsOnlyItsIconBrightWhenOn)
{
    KVQ_FFT_ShapeButton b;
    b.shapeFunction = [] (juce::Image& image, const int& w, const int& h, const juce::Colour&) {
        image = juce::Image (juce::Image::ARGB, 2 * w, 2 * h, true);
        // For a 40 x 20 button the image is 80 x 40 and its white part 40 x 20. Drawn at half
        // size, that part covers 20 x 10 pixels, so (5, 5) lies inside it and (30, 15) outside.
        image.clear ({ 0, 0, w, h }, juce::Colours::white); // the top left quarter: (0, 0, w / 2, h / 2) shown
    };
    b.setButtonText ("Height x1");
    b.setSize (40, 20);

    b.setToggleState (false, juce::dontSendNotification);
    // Both flags are set, yet the icon stays at 0.4: hover and press do not brighten this button.
    auto off = paint (b, true, true);
    EXPECT_NEAR ((int) off.getPixelAt (5, 5).getAlpha(), 102, 1) << "off: 0.4";
    EXPECT_EQ (off.getPixelAt (30, 15).getAlpha(), 0) << "no box, no text";
    b.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paint (b, false, false).getPixelAt (5, 5).getAlpha(), 255) << "on: full";

    // The earlier size left a valid image behind, so this also checks that it is dropped.
    b.setSize (0, 20);
    EXPECT_FALSE (b.shapeImage.isValid()) << "no image without a width";
}

TEST (KVQ_FFT_ButtonTest, DisabledTextButtonDimsButChannelButtonKeepsItsLook)
{
    KVQ_FFT_TextButton freeze;
    freeze.setButtonText ("Freeze");
    freeze.setSize (80, 40);
    // Both toggle states must give the same dimmed look, so being disabled outranks being on.
    for (bool on : { false, true })
    {
        freeze.setToggleState (on, juce::dontSendNotification);
        freeze.setEnabled (false);
        const auto image = paint (freeze, false, false);
        // 0x33 is 51, or 0.2 * 255. As the maximum over the whole image, it also shows that
        // nothing else, the outline included, is painted stronger than the text.
        EXPECT_EQ (maxAlpha (image), 0x33) << "disabled text, on " << on;
        EXPECT_NEAR ((int) image.getPixelAt (40, 0).getAlpha(), 0x0d, 1) << "disabled outline, on " << on;
        freeze.setEnabled (true);
    }

    freeze.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paint (freeze, false, false).getPixelAt (4, 20), juce::Colour (0x26ffffff)) << "on: filled body";
    freeze.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (paint (freeze, false, false).getPixelAt (4, 20).getAlpha(), 0) << "off: only the outline";

    KVQ_FFT_InputFftButton input;
    input.setButtonText ("Input");
    input.setSize (92, 40);
    input.setToggleState (true, juce::dontSendNotification);
    // Painted before the button is disabled, as the reference for a comparison of the whole image.
    const auto enabled = paint (input, false, false);
    input.setEnabled (false);
    EXPECT_EQ (ImageProbe::firstDifference (enabled, paint (input, false, false)), "") << "the same look disabled";
}
}
