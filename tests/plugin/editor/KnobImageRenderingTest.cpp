/*
 * Paints the knob, lamp and button layers into off-screen images and checks them by single pixels,
 * extents and level ranges. The gradient tests share one angle-coded gradient, so a pixel's colour
 * tells its angle, and a helper that paints it on a canvas of the area's size. The other tests
 * build a geometry from a knob width or push area, hand it to the render functions and look at the
 * images that come back. Sizes below one pixel are tested too: they must draw nothing or yield an
 * invalid image.
 */
#include "plugin/editor/KnobImageRendering.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace KnobImages;
using juce::Colour;
using juce::Image;

namespace
{
// Plateaus around the quarter and half turn, so a pixel whose angle is
// exactly there shows one known colour.
juce::ColourGradient quarterMarks()
{
    // Both ends are black, so the pattern has no jump where t passes from 1 back to 0.
    return makeGradient ({ 300.0f, 0.0f }, { 0.0f, 0.0f }, false,
                         { { 0.0, 0xff000000u }, { 0.2, 0xff00ff00u }, { 0.3, 0xff00ff00u }, { 0.45, 0xff0000ffu }, { 0.55, 0xff0000ffu }, { 1.0, 0xff000000u } });
}

Image conic (float d, float area, float ox, float oy, float ring)
{
    // Rounded up so that a fractional area still fits on the canvas whole.
    const int side = (int) std::ceil (area);
    return ImageProbe::paint (side, side, [&] (juce::Graphics& g) {
        renderConicGradientImage (g, quarterMarks(), d, area, ox, oy, ring);
    });
}

struct Levels
{
    // The start values lie outside 0 to 255, so the first pixel replaces both. An image without
    // pixels keeps 256 and -1, which no expected level matches.
    int lowest = 256, highest = -1;
    bool greyAndOpaque = true;
};

// Scans every pixel and tracks the red channel alone. Red stands for the grey level only while
// greyAndOpaque is true, so a test has to check that flag along with the two levels.
Levels levelsOf (const Image& image)
{
    Levels l;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            l.lowest = std::min (l.lowest, (int) c.getRed());
            l.highest = std::max (l.highest, (int) c.getRed());
            // One pixel that is tinted or not fully opaque turns the flag false for good.
            l.greyAndOpaque &= c.getAlpha() == 255 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue();
        }
    return l;
}
}

TEST (ConicGradientImage, AngleSetsTheColourClockwiseFromNineOClock)
{
    const auto image = conic (100.0f, 100.0f, 0.0f, 0.0f, 0.0f);
    // The middle of this pixel is (50.5, 5.5), about 0.002 of a turn past straight up. The green
    // plateau from 0.2 to 0.3 absorbs that, so the colour can be compared exactly.
    EXPECT_EQ (image.getPixelAt (50, 5), Colour (0xff00ff00u)) << "straight above the centre is t = 0.25";
    EXPECT_EQ (image.getPixelAt (95, 50), Colour (0xff0000ffu)) << "straight right of the centre is t = 0.5";
}

TEST (ConicGradientImage, OffsetsWrapAroundAnyNumberOfTimes)
{
    const int n = 100;
    struct Case
    {
        float offset;
        float sameAs;
    };
    // Each pair differs by a whole multiple of n: 203 and 3 by 200, -207 and -7 by -200.
    const Case cases[] { { (float) n, 0.0f }, { (float) -n, 0.0f }, { 2.0f * n + 3.0f, 3.0f }, { -2.0f * n - 7.0f, -7.0f } };

    for (auto& c : cases)
    {
        const auto shifted = conic ((float) n, (float) n, c.offset, c.offset, 0.0f);
        const auto reference = conic ((float) n, (float) n, c.sameAs, c.sameAs, 0.0f);
        EXPECT_EQ (ImageProbe::firstDifference (shifted, reference), "") << "offset " << c.offset << " vs " << c.sameAs;
    }

    // Without this check the loop above would also pass if the offsets were ignored altogether.
    EXPECT_NE (ImageProbe::firstDifference (conic (100.0f, 100.0f, 3.0f, 3.0f, 0.0f),
                                            conic (100.0f, 100.0f, 0.0f, 0.0f, 0.0f)),
               "")
        << "an offset that is not a whole turn must move the pattern";
}

TEST (ConicGradientImage, RingModeKeepsTheClipAndDiscModeReducesIt)
{
    // What the caller paints after the call shows which clip is left.
    const auto afterwards = [] (float ring) {
        return ImageProbe::paint (100, 100, [ring] (juce::Graphics& g) {
            renderConicGradientImage (g, quarterMarks(), 100.0f, 100.0f, 0.0f, 0.0f, ring);
            g.fillAll (juce::Colours::white);
        });
    };

    const auto ringMode = afterwards (1.25f);
    // Pixel (1, 1) is nearly 69 pixels from the centre, well outside the disc of radius 50, so it
    // turns white only if the clip was left whole.
    EXPECT_EQ (ringMode.getPixelAt (1, 1), Colour (0xffffffffu)) << "ring mode must leave the caller's clip alone";

    const auto discMode = afterwards (0.0f);
    EXPECT_EQ (discMode.getPixelAt (1, 1).getAlpha(), 0) << "disc mode reduces the clip to the disc";
    EXPECT_EQ (discMode.getPixelAt (50, 50), Colour (0xffffffffu));

    // Painted without the white fill this time, because the fill would cover the empty middle of
    // the ring.
    const auto ringOnly = conic (100.0f, 100.0f, 0.0f, 0.0f, 1.25f);
    EXPECT_EQ (ringOnly.getPixelAt (50, 50).getAlpha(), 0) << "ring mode draws only the rim";
    // A lower bound, not 255, since a rim pixel may be only partly covered by a ring 1.25 wide.
    EXPECT_GT (ringOnly.getPixelAt (50, 0).getAlpha(), 200) << "the ring lies along the rim";
}

TEST (ConicGradientImage, IsCentredInTheAreaAtTheKnobsRingSize)
{
    // The metal ring of a 234-pixel knob: diameter 199.44 in an area of 234.
    const auto image = ImageProbe::paint (234, 234, [] (juce::Graphics& g) {
        // Both stops have the same grey, so the angle plays no part and only the extent of the
        // ring counts.
        renderConicGradientImage (g, makeGradient ({ 234.0f, 0.0f }, { 0.0f, 0.0f }, false, { { 0.0, 0xffaaaaaau }, { 1.0, 0xffaaaaaau } }),
                                  199.44f, 234.0f, 0.0f, 0.0f, 2.5f);
    });

    // Row 117 runs through the middle of the 234-pixel area, where the ring is widest. Both values
    // stay -1 if nothing was drawn, which fails the checks below.
    int first = -1, last = -1;
    for (int x = 0; x < 234; ++x)
        if (image.getPixelAt (x, 117).getAlpha() > 0)
        {
            if (first < 0) first = x;
            last = x;
        }
    // (234 - 199.44) / 2 is 17.28, whose whole part is 17. With 199 whole pixels the last column
    // is 17 + 199 - 1 = 215.
    EXPECT_EQ (first, 17) << "a 199-pixel ring placed at (17, 17)";
    EXPECT_EQ (last, 17 + 199 - 1);
}

TEST (ConicGradientImage, ADiameterBelowOnePixelDrawsNothingAndKeepsTheClip)
{
    auto image = ImageProbe::blank (10, 10);
    juce::Graphics g (image);
    // Drawn on a Graphics of the test's own, since its clip is examined after the call. A ring of
    // 0 means disc mode, the one that reduces the clip for larger diameters.
    renderConicGradientImage (g, quarterMarks(), 0.4f, 10.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE (g.clipRegionIntersects ({ 0, 0, 1, 1 }));
    EXPECT_EQ (ImageProbe::firstDifference (image, ImageProbe::blank (10, 10)), "");
}

TEST (LampImage, PaleCentreAndFirstColourKeptAtTheSameSize)
{
    Image lamp;
    renderLampImage (lamp, 50.0f, Colour (pointerRed));
    ASSERT_EQ (lamp.getWidth(), 100);

    const auto centre = lamp.getPixelAt (50, 50);
    EXPECT_LE (ImageProbe::colourDistance (centre, Colour (0xffe0c096u)), 6) << "centre " << centre.toDisplayString (true);
    // The middle of this pixel is 22.5 above the centre at 50, and 22.5 / 50 is 45 %.
    EXPECT_EQ (lamp.getPixelAt (50, 27).getAlpha(), 255) << "the glow is opaque up to 45 % of the radius";

    const auto before = lamp;
    // The image passed in doubles as the cache, and its size alone decides whether it is drawn
    // again. A new colour at the same radius has no effect.
    renderLampImage (lamp, 50.0f, juce::Colours::blue);
    EXPECT_EQ (lamp.getPixelAt (50, 50), centre) << "same size: the first colour stays";

    renderLampImage (lamp, 25.0f, juce::Colours::blue);
    EXPECT_EQ (lamp.getWidth(), 50) << "another size is rendered anew";

    Image none;
    renderLampImage (none, 0.2f, Colour (pointerRed));
    EXPECT_FALSE (none.isValid()) << "a lamp of no pixel is never made";
}

TEST (KnobImages, GrainStaysInEachTexturesLevels)
{
    struct Case
    {
        const char* texture;
        int size;
        float lift;
        int base;
        int spread;
        int lowest;
        int highest;
    };
    // The highest level is base + (spread - 1) + lift: 14 + 5 + 12 = 31 for the knob base, 145 +
    // 14 + 1 = 160 for the standard cap. The lowest is the base itself.
    const Case cases[] {
        { "knob base", 234, 12.0f, 14, 6, 14, 31 },
        { "standard cap face", 126, 1.0f, 145, 15, 145, 160 },
        { "limited cap face", 126, 1.0f, 23, 15, 23, 38 },
    };

    Grain grain;
    for (auto& c : cases)
    {
        const auto l = levelsOf (makeGrainImage (c.size, c.lift, c.base, c.spread, grain));
        EXPECT_TRUE (l.greyAndOpaque) << c.texture;
        // Compared for equality, so the texture has to reach both ends of its range, not merely
        // stay inside it.
        EXPECT_EQ (l.lowest, c.lowest) << c.texture;
        EXPECT_EQ (l.highest, c.highest) << c.texture;
    }
}

// A long texture is drawn by generators that start partway through the
// sequence: skipping must land exactly where drawing one by one does.
TEST (KnobImages, GrainSkipLandsWhereDrawingOneByOneDoes)
{
    for (uint64_t draws : { 0ull, 1ull, 2ull, 31ull, 1049576ull, 3145728ull })
    {
        // Both start from the same seed, so a mismatch can come only from the skip.
        Grain drawn (0x2545f491u), skipped (0x2545f491u);
        for (uint64_t i = 0; i < draws; ++i)
            drawn.next (7);
        skipped.skip (draws);
        // The wide range makes a chance match of two different states unlikely; with a range of 7
        // they would agree about once in seven draws.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (skipped.next (1 << 30), drawn.next (1 << 30)) << "after " << draws << " draws, draw " << i;
    }
}

TEST (KnobImages, LayerSizesFollowTheKnobWidth)
{
    const KnobGeometry k (234);
    EXPECT_FLOAT_EQ (k.capDiameter, 126.0f);
    EXPECT_FLOAT_EQ (k.ringWidth, 3.0f) << "1.25 x 2 = 2.5 rounds away from zero";
    EXPECT_FLOAT_EQ (k.dotDiameter, 15.0f);
    EXPECT_EQ (k.ledSize, 47);

    // Sizes are rounded separately for each width, so doubling the design size does not give the
    // larger one: 2 x 8 is not 15 and 2 x 23 is not 47. The distance of the dot keeps its
    // fraction.
    const KnobGeometry design (117);
    EXPECT_FLOAT_EQ (design.capDiameter, 63.0f);
    EXPECT_FLOAT_EQ (design.ringWidth, 1.0f);
    EXPECT_FLOAT_EQ (design.dotDiameter, 8.0f);
    EXPECT_NEAR (design.dotDistance, 40.86f, 1.0e-4f);
    EXPECT_EQ (design.ledSize, 23);

    Grain grain;
    // The base and the shadow span the whole knob, while the three cap layers span only the cap's
    // diameter.
    EXPECT_EQ (renderBase (k, grain).getBounds(), juce::Rectangle<int> (234, 234));
    EXPECT_EQ (renderCapShadow (k).getBounds(), juce::Rectangle<int> (234, 234));
    EXPECT_EQ (renderCapRing (k, false).getBounds(), juce::Rectangle<int> (126, 126));
    EXPECT_EQ (renderCapFace (k, true, grain).getBounds(), juce::Rectangle<int> (126, 126));
    EXPECT_EQ (renderCapSheen (k).getBounds(), juce::Rectangle<int> (126, 126));
}

TEST (KnobImages, LedHoldsItsThirtyPixelLampAtEight)
{
    const auto led = renderLed (KnobGeometry (234));
    ASSERT_EQ (led.getBounds(), juce::Rectangle<int> (47, 47));

    // The lamp's pale centre at 8 + 15 and its transparent corner outside.
    const auto pale = ImageProbe::centroid (led, ImageProbe::isPaleLampLight);
    EXPECT_NEAR (pale.x, 23.0f, 0.5f) << "pale centre at " << pale.toString();
    EXPECT_NEAR (pale.y, 23.0f, 0.5f) << "pale centre at " << pale.toString();
    // The corner of the lamp's square is about 20 pixels from its centre, beyond its radius of 15.
    EXPECT_EQ (led.getPixelAt (8, 8).getAlpha(), 0);
}

TEST (KnobImages, ButtonSizesFollowThePushArea)
{
    const ButtonGeometry b (39.0f);
    EXPECT_EQ (b.bodySize, 27);
    EXPECT_EQ (b.shadowSize, 31);
    // The inset lies on both sides of the body: 6 + 27 + 6 = 39.
    EXPECT_FLOAT_EQ (b.inset, 6.0f);

    EXPECT_EQ (renderButtonBody (b).getWidth(), 27);
    EXPECT_EQ (renderButtonShadow (b).getWidth(), 31);
    EXPECT_EQ (renderButtonPressed (b).getWidth(), 27);
    EXPECT_EQ (renderButtonGlow (b).getWidth(), 27);
}

TEST (KnobImages, NoImageOfZeroSizeIsMade)
{
    Grain grain;
    // JUCE does not allow an image of zero width or height, so each renderer has to return an
    // invalid one instead of creating it.
    const KnobGeometry none (0);
    EXPECT_FALSE (renderBase (none, grain).isValid());
    EXPECT_FALSE (renderLed (none).isValid());
    EXPECT_FALSE (renderCapRing (none, false).isValid());
    EXPECT_FALSE (renderCapFace (none, false, grain).isValid());
    EXPECT_FALSE (renderCapSheen (none).isValid());
    EXPECT_FALSE (renderCapShadow (none).isValid());
    EXPECT_FALSE (renderButtonBody (ButtonGeometry (0.5f)).isValid());
}
