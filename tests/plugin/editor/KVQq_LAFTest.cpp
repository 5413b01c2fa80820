/*
 * Checks how KVQq_LAF renders knob and button images, shares them through JUCE's process-wide
 * ImageCache, and draws with them. Identity of images and getRenderedImageCount() show whether
 * something was rendered or taken from the cache. The static LED mapping and the grip phases are
 * checked as plain numbers, while knobs, labels, buttons and menu items are painted into an image
 * and probed pixel by pixel. The fixture empties the cache around each test, since the counts
 * depend on it.
 */
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KVQq_Slider.h"
#include "support/ImageProbe.h"
#include "support/StoreFixture.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using juce::Image;
using juce::ImageCache;

namespace
{
// The cache is process-wide: every case starts and ends without layers.
struct KVQq_LAFTest : StoreFixture
{
    // Images left by other suites in the same process would be found in the cache and lower the
    // render counts, so they go before the fixture starts.
    void SetUp() override
    {
        ImageCache::releaseUnusedImages();
        StoreFixture::SetUp();
    }
    void TearDown() override
    {
        StoreFixture::TearDown();
        // Each test's KVQq_LAF is a local that is gone by now, so nothing but the cache holds its
        // images and they can be released.
        ImageCache::releaseUnusedImages();
    }
};

// The order is the index order of capLayerIds[edition]; the helper below pairs the two by
// position.
const KVQq_LAF::KnobLayer capLayers[] { KVQq_LAF::capShadowLayer, KVQq_LAF::capRingLayer,
                                        KVQq_LAF::capFaceLayer, KVQq_LAF::capSheenLayer };

// Edition 0 is the standard set and 1 the limited one. Image comparison is by shared pixel data,
// so a freshly rendered copy that looks the same would fail.
void expectCapLayersCachedUnder (const KVQq_LAF& laf, int edition)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (laf.getKnobLayer (capLayers[i]) == ImageCache::getFromHashCode (KVQq_LAF::capLayerIds[edition][i]))
            << "cap layer " << i << " is not the image cached under " << KVQq_LAF::capLayerIds[edition][i];
}

// Judges by the green channel alone, which is enough for near-grey drawing. An empty image gives
// 255.
int darkestLevel (const Image& image)
{
    int darkest = 255;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            darkest = std::min (darkest, (int) image.getPixelAt (x, y).getGreen());
    return darkest;
}

// Gives 0 for an image nothing was drawn on, which is how the menu test tells blank from drawn.
int highestAlpha (const Image& image)
{
    int highest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            highest = std::max (highest, (int) image.getPixelAt (x, y).getAlpha());
    return highest;
}
}

TEST_F (KVQq_LAFTest, RendersOncePerWidthAndResizesEveryLayer)
{
    KVQq_LAF laf;
    laf.setKnobSize (117);
    const int rendered = laf.getRenderedImageCount();
    EXPECT_EQ (rendered, 6);

    laf.setKnobSize (117);
    EXPECT_EQ (laf.getRenderedImageCount(), rendered) << "the same width twice renders nothing";

    laf.setKnobSize (234);
    // One side length per layer, in the order of the layer indices. A new layer needs an entry
    // here, or the loop reads past the array.
    const int sides[] { 234, 234, 126, 126, 126, 47 };
    for (int layer = 0; layer < KVQq_LAF::numKnobLayers; ++layer)
        EXPECT_EQ (laf.getKnobLayer (layer).getBounds(), juce::Rectangle<int> (sides[layer], sides[layer])) << "layer " << layer;
    // The font scales with the knob: 234 * 2 / 15 = 31.2.
    EXPECT_FLOAT_EQ (laf.getKnobFont().getHeight(), 31.2f);
}

TEST_F (KVQq_LAFTest, EditionSwapsTheCapLayersAndKeepsBaseAndLed)
{
    KVQq_LAF laf;
    laf.setKnobSize (117);
    // These copies share and keep alive the pixel data, so the comparisons after the switch tell
    // whether the layer is still the very same image.
    const auto base = laf.getKnobLayer (KVQq_LAF::baseLayer);
    const auto led = laf.getKnobLayer (KVQq_LAF::ledLayer);
    expectCapLayersCachedUnder (laf, 0);
    // The cap layers are 126 wide at knob width 234, so about 63 here, and (31, 31) is their
    // centre.
    const auto silver = laf.getKnobLayer (KVQq_LAF::capFaceLayer).getPixelAt (31, 31).getGreen();

    laf.setLimitedEdition (true);
    expectCapLayersCachedUnder (laf, 1);
    EXPECT_TRUE (laf.getKnobLayer (KVQq_LAF::baseLayer) == base) << "the base does not depend on the edition";
    EXPECT_TRUE (laf.getKnobLayer (KVQq_LAF::ledLayer) == led);
    const auto black = laf.getKnobLayer (KVQq_LAF::capFaceLayer).getPixelAt (31, 31).getGreen();
    EXPECT_GE (silver, 145);
    EXPECT_LE (black, 38);

    // By now both editions have been rendered and sit under their own ids, so switching back must
    // not raise this count.
    const int rendered = laf.getRenderedImageCount();
    laf.setLimitedEdition (false);
    expectCapLayersCachedUnder (laf, 0);
    EXPECT_EQ (laf.getRenderedImageCount(), rendered) << "switching back takes the standard caps from the cache";
    EXPECT_TRUE (ImageCache::getFromHashCode (KVQq_LAF::baseImageId) == base);
    EXPECT_TRUE (ImageCache::getFromHashCode (KVQq_LAF::ledImageId) == led);
}

TEST_F (KVQq_LAFTest, EditorsOfOneSizeShareTheCache)
{
    KVQq_LAF first, second;
    first.setKnobSize (234);
    first.setButtonSize (39);
    second.setKnobSize (234);
    second.setButtonSize (39);

    // The second object finds the layers and button images of the first in the cache and renders
    // none itself.
    EXPECT_EQ (second.getRenderedImageCount(), 0);
    for (int layer = 0; layer < KVQq_LAF::numKnobLayers; ++layer)
        EXPECT_TRUE (first.getKnobLayer (layer) == second.getKnobLayer (layer)) << "layer " << layer;
    for (int b = 0; b < KVQq_LAF::numButtonImages; ++b)
        EXPECT_TRUE (first.getButtonImage (b) == second.getButtonImage (b)) << "button image " << b;
}

// The cache ids do not include the size, so a cached image has to be checked for its width before
// use. Here the 234 knob finds 117 pixel layers and must render all six itself.
TEST_F (KVQq_LAFTest, ALayerOfAnotherSizeInTheCacheIsNotUsed)
{
    KVQq_LAF small, large;
    small.setKnobSize (117);
    large.setKnobSize (234);

    EXPECT_EQ (large.getKnobLayer (KVQq_LAF::baseLayer).getWidth(), 234);
    EXPECT_EQ (large.getRenderedImageCount(), 6);
    EXPECT_EQ (ImageCache::getFromHashCode (KVQq_LAF::baseImageId).getWidth(), 117)
        << "the id stays with the first image; the second is not piled under it";
}

TEST_F (KVQq_LAFTest, ButtonImagesPerPushAreaSize)
{
    KVQq_LAF laf;
    laf.setButtonSize (39);
    EXPECT_EQ (laf.getRenderedImageCount(), 4);
    laf.setButtonSize (39);
    EXPECT_EQ (laf.getRenderedImageCount(), 4);

    // One side length per button image for a push area of 39, in index order; the array has to
    // grow with numButtonImages.
    const int sides[] { 27, 31, 27, 27 };
    for (int b = 0; b < KVQq_LAF::numButtonImages; ++b)
        EXPECT_EQ (laf.getButtonImage (b).getWidth(), sides[b]) << "button image " << b;

    juce::TextButton button;
    const auto paintButton = [&] (bool down) {
        return ImageProbe::paint (39, 39, [&] (juce::Graphics& g) {
            // The fourth argument, highlighted, stays false in both pictures, so any difference
            // comes from the down flag.
            laf.drawButtonBackground (g, button, {}, false, down);
        });
    };
    const auto up = paintButton (false);
    const auto down = paintButton (true);
    EXPECT_EQ (up.getPixelAt (19, 19), juce::Colour (0xff969696u)) << "the body's centre";
    // firstDifference gives an empty string for equal images, so a non-empty one means the glow
    // was drawn.
    EXPECT_NE (ImageProbe::firstDifference (up, down), "") << "a held button shows its glow";
}

TEST_F (KVQq_LAFTest, LedDotFollowsEachParametersScale)
{
    struct Case
    {
        const char* label;
        int parameter;
        float proportion;
        double value;
        int dot;
    };
    // LO BOOST and GAIN fit one dot per 0.06 of travel, rounded down: 0.5 / 0.06 = 8.3 gives 8,
    // and 0.96 is the first to give 16. HI CUT goes by its value instead: proportion 0.05 would
    // give 0 by that rule, but 0.5 lies between detents and takes dot 1. Parameters without a
    // scale light the last dot, 16.
    const Case cases[] {
        { "LO BOOST at 0", LO_BOOST, 0.0f, 0.0, 0 },
        { "LO BOOST at half", LO_BOOST, 0.5f, 5.0, 8 },
        { "LO BOOST just below the top dot", LO_BOOST, 0.9599f, 9.599, 15 },
        { "LO BOOST from 0.96 on", LO_BOOST, 0.96f, 9.6, 16 },
        { "HI BOOST CURVE at the end", HI_BOOST_CURVE, 1.0f, 10.0, 16 },
        { "GAIN -8 dB", GAIN, 0.0f, -8.0, 0 },
        { "GAIN 0 dB", GAIN, 0.5f, 0.0, 8 },
        { "GAIN +7.0 dB", GAIN, 0.9375f, 7.0, 15 },
        { "GAIN +7.4 dB", GAIN, 0.9625f, 7.4, 16 },
        { "HI CUT between detents 0.3 and 0.7 takes 0.7", HI_CUT, 0.05f, 0.5, 1 },
        { "HI CUT at the start", HI_CUT, 0.0f, 0.0, 0 },
        { "HI CUT at the end", HI_CUT, 1.0f, 10.0, 16 },
        { "any other parameter", THD, 0.0f, 0.0, 16 },
    };

    for (auto& c : cases)
        EXPECT_EQ (KVQq_LAF::ledDotFor (c.parameter, c.proportion, c.value), c.dot) << c.label;
}

TEST_F (KVQq_LAFTest, PaintedKnobLightsTheLampAtItsDot)
{
    KVQq_LAF laf;
    // Declared after laf, so the knob that uses it is destroyed first.
    KVQq_Slider knob;
    knob.setLookAndFeel (&laf);
    knob.attach (store.get(), LO_BOOST);
    knob.setBounds (0, 0, 234, 234);
    ASSERT_EQ (laf.getKnobWidth(), 234) << "laying the knob out sizes the layers";

    struct Case
    {
        float value;
        juce::Point<float> lamp;
    };
    // Lamp centres in the coordinates of the 234 pixel knob: lower left at 0, the top at 5 and
    // lower right at 10.
    const Case cases[] { { 0.0f, { 69.1f, 183.7f } }, { 5.0f, { 116.6f, 34.9f } }, { 10.0f, { 165.6f, 183.2f } } };

    for (float scale : { 1.0f, 2.0f })
        for (auto& c : cases)
        {
            store->setAutomatableValue (nullptr, LO_BOOST, c.value);
            const int side = (int) (234 * scale);
            const auto image = ImageProbe::paint (side, side, [&] (juce::Graphics& g) {
                g.addTransform (juce::AffineTransform::scale (scale));
                knob.paintEntireComponent (g, false);
            });

            // Dividing by the scale brings the centroid back to knob coordinates, so one table
            // serves both scales.
            const auto pale = ImageProbe::centroid (image, ImageProbe::isPaleLampLight) / scale;
            EXPECT_LT (pale.getDistanceFrom (c.lamp), 1.5f)
                << "value " << c.value << " at scale " << scale << ": lamp at " << pale.toString() << ", expected " << c.lamp.toString();
        }
}

TEST_F (KVQq_LAFTest, GripPhaseTurnsInHundredthsOfATurn)
{
    KVQq_LAF laf;
    const int slot = laf.registerGripPhase();
    EXPECT_EQ (slot, 0);
    EXPECT_EQ (laf.registerGripPhase(), 1);
    // 3.7699112 is 1.2 pi, or 0.6 of a turn.
    EXPECT_FLOAT_EQ (laf.getGripAngle (slot), 3.7699112f) << "a new slot starts at the LED's first dot angle";

    struct Case
    {
        float delta;
        float angle;
    };
    // An uncommitted update replaces the one before and does not add to it. Fractions are cut off:
    // 37.5 counts as 37, and 0.37 * 2 pi = 2.3247786. A full 100 wraps to 0.
    for (auto c : { Case { 37.5f, 2.3247786f }, Case { -25.0f, -1.5707964f }, Case { 100.0f, 0.0f } })
        EXPECT_FLOAT_EQ (laf.updateGripPhase (c.delta, slot), c.angle) << "grip delta " << c.delta;

    laf.updateGripPhase (25.0f, slot);
    // Committing makes the 25 the base for the next update, so another 25 gives 50 hundredths,
    // half a turn. Without it the result would again be a quarter turn.
    laf.commitGripPhase (slot);
    EXPECT_FLOAT_EQ (laf.updateGripPhase (25.0f, slot), 0.5f * 6.2831855f) << "a committed grip continues from its phase";
    EXPECT_FLOAT_EQ (laf.getGripAngle (1), 3.7699112f) << "other slots are untouched";
}

TEST_F (KVQq_LAFTest, DisabledLabelDrawsAtHalfAlpha)
{
    KVQq_LAF laf;
    laf.setKnobSize (117);

    juce::Component parent;
    juce::Label label ({}, "888");
    label.setLookAndFeel (&laf);
    label.setJustificationType (juce::Justification::centred);
    parent.addAndMakeVisible (label);
    parent.setBounds (0, 0, 58, 20);
    label.setBounds (0, 0, 58, 20);

    const auto paintLabel = [&] {
        return ImageProbe::paint (58, 20, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colours::white); // the rounded corners show white, not transparent black
            label.paintEntireComponent (g, false);
        });
    };

    const int enabledText = darkestLevel (paintLabel());
    // The label itself is not touched; JUCE treats a child as disabled when its parent is.
    parent.setEnabled (false);
    const int disabledText = darkestLevel (paintLabel());
    label.setLookAndFeel (nullptr);

    EXPECT_LT (enabledText, 0x40) << "text and outline in 0xff181419";
    // At half alpha over white, the text's green 0x14 rises to about (0x14 + 0xff) / 2 = 0x89, in
    // the middle of the 0x60 to 0xa0 window.
    EXPECT_GT (disabledText, 0x60) << "a disabled parent halves the text's alpha";
    EXPECT_LT (disabledText, 0xa0);
}

TEST_F (KVQq_LAFTest, HighlightedPopupItemGetsAGradientOnlyWhenActive)
{
    KVQq_LAF laf;
    const auto item = [&] (bool active) {
        return ImageProbe::paint (200, 30, [&] (juce::Graphics& g) {
            // The item is highlighted in both calls and only the active flag changes, so the
            // missing background is due to the item being inactive and not to a missing highlight.
            laf.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, active, true, false, false, "Item", {}, nullptr, nullptr);
        });
    };

    const auto active = item (true);
    // The corner pixel lies away from the text, so its alpha shows the background alone.
    EXPECT_EQ (active.getPixelAt (2, 2).getAlpha(), 255) << "highlight gradient";

    const auto inactive = item (false);
    EXPECT_EQ (inactive.getPixelAt (2, 2).getAlpha(), 0) << "no background for an inactive item";
    EXPECT_GT (highestAlpha (inactive), 0) << "its text is drawn";
    // Half of 255 is about 0x80; the limit leaves one level for rounding.
    EXPECT_LE (highestAlpha (inactive), 0x81) << "at half alpha";
}
