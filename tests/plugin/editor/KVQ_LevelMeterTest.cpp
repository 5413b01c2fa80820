/*
 * Checks the two-column level meter: levels become lit segments, each meter listens to its own
 * pair of store values, and cached images are placed by a transform per segment. The image cache
 * is shared by the whole process, so the fixture releases unused images before each test. Values
 * stored before a meter is built reach it at registration, later ones as they are stored, and the
 * results are read without a message loop.
 */
#include "plugin/editor/KVQ_LevelMeter.h"
#include "support/ImageProbe.h"
#include "support/StoreFixture.h"
#include "support/TestPrinters.h"

#include <gmock/gmock.h>
#include <limits>

namespace
{
struct KVQ_LevelMeterTest : StoreFixture
{
    void SetUp() override
    {
        StoreFixture::SetUp();
        releaseImages();
    }

    static void releaseImages()
    {
        // releaseUnusedImages drops images that nobody else holds, so layers kept elsewhere in the
        // process stay in the cache.
        for (juce::int64 id = KVQ_LevelMeter::backgroundId; id <= KVQ_LevelMeter::offId; ++id)
            juce::ImageCache::releaseUnusedImages();
    }
};
}

TEST_F (KVQ_LevelMeterTest, LevelsLightSegmentsIn3dBSteps)
{
    struct Case
    {
        float level;
        int lit;
    };
    // Segment i lights when the level is above -12 + 3 * i, but not on the threshold itself: 21.0
    // lights 11 and 21.1 lights 12. At 0 dB (0 + 12) / 3 gives 4. Above the top the count stays at
    // 12, while NaN and infinity give 0.
    const Case cases[] {
        { -100.0f, 0 },
        { -12.0f, 0 },
        { -11.9f, 1 },
        { 0.0f, 4 },
        { 12.0f, 8 },
        { 21.0f, 11 },
        { 21.1f, 12 },
        { 30.0f, 12 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ (KVQ_LevelMeter::litSegments (c.level), c.lit) << c.level;
}

TEST_F (KVQ_LevelMeterTest, EachMeterFollowsOnlyItsOwnChannel)
{
    store->setNonAutomatableValue (nullptr, HARDWARE_IN_LEVEL_L, 0.0);
    KVQ_LevelMeter input (store.get(), 0), output (store.get(), 1);
    EXPECT_EQ (input.getLitLeft(), 4) << "the current value arrives at registration";

    store->setNonAutomatableValue (nullptr, HARDWARE_IN_LEVEL_R, 12.0);
    store->setNonAutomatableValue (nullptr, HARDWARE_OUT_LEVEL_L, 30.0);
    store->setNonAutomatableValue (nullptr, HARDWARE_OUT_LEVEL_R, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (input.getLitRight(), 8);
    EXPECT_EQ (input.getLitLeft(), 4) << "the output values do not reach the input meter";
    EXPECT_EQ (output.getLitLeft(), 12);
    EXPECT_EQ (output.getLitRight(), 0);
    EXPECT_EQ (input.getCaption().getText(), juce::String ("IN"));
    EXPECT_EQ (output.getCaption().getText(), juce::String ("OUT"));
}

TEST_F (KVQ_LevelMeterTest, MainViewSizeImagesAndColumns)
{
    // In a process whose editors were warmed up, the warm-up keeps the main
    // view's layers: then only a fresh process shows what the meter makes.
    const bool keptByTheWarmUp = juce::ImageCache::getFromHashCode (KVQ_LevelMeter::offId).isValid();
    KVQ_LevelMeter meter (store.get(), 0);
    if (! keptByTheWarmUp)
        EXPECT_FALSE (juce::ImageCache::getFromHashCode (KVQ_LevelMeter::offId).isValid()) << "no image before layout";
    meter.setBounds (0, 0, 70, 354);

    // The background is made at twice the view's size, 140 by 708 for 70 by 354.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (KVQ_LevelMeter::backgroundId).getBounds(), juce::Rectangle<int> (0, 0, 140, 708));
    for (auto id : { KVQ_LevelMeter::litLowId, KVQ_LevelMeter::litMidId, KVQ_LevelMeter::litTopId, KVQ_LevelMeter::offId })
        EXPECT_EQ (juce::ImageCache::getFromHashCode (id).getBounds(), juce::Rectangle<int> (0, 0, 50, 50)) << id;

    // A 50 px cell drawn at half size: its centre is the column's centre.
    const auto left = juce::Point<float> (25.0f, 25.0f).transformedBy (meter.getSegmentTransform (false, 0));
    const auto right = juce::Point<float> (25.0f, 25.0f).transformedBy (meter.getSegmentTransform (true, 0));
    // The columns are centred on the thirds of the width: 70 / 3 = 23.33 and 140 / 3 = 46.67.
    EXPECT_NEAR (left.x, 23.33f, 0.01f);
    EXPECT_NEAR (right.x, 46.67f, 0.01f);
    EXPECT_NEAR (juce::Point<float>().transformedBy (meter.getSegmentTransform (false, 11)).y, 57.5f, 0.01f);

    KVQ_LevelMeter unsized (store.get(), 1);
    // A meter without a size has nothing to draw into, but painting it must still return.
    unsized.setBounds (0, 0, 0, 0);
    EXPECT_TRUE (ImageProbe::paint (10, 10, [&] (juce::Graphics& g) { unsized.paint (g); }).isValid());
}

TEST_F (KVQ_LevelMeterTest, LitSegmentsShowTheirZoneColour)
{
    store->setNonAutomatableValue (nullptr, HARDWARE_IN_LEVEL_L, 30.0);
    KVQ_LevelMeter meter (store.get(), 0);
    meter.setBounds (0, 0, 70, 354);
    const auto image = ImageProbe::paint (70, 354, [&] (juce::Graphics& g) { meter.paint (g); });

    const auto centreOf = [&] (bool right, int i) {
        // The pixel is found through the meter's own transform, so the test follows the layout
        // instead of repeating its numbers. Index 0 is the bottom segment and 11 the top one.
        const auto p = juce::Point<float> (25.0f, 25.0f).transformedBy (meter.getSegmentTransform (right, i));
        return image.getPixelAt ((int) p.x, (int) p.y);
    };
    EXPECT_GT (centreOf (false, 0).getGreen(), 150) << "bottom: yellow-green";
    EXPECT_GT (centreOf (false, 11).getRed(), 200) << "top: red";
    EXPECT_LT (centreOf (false, 11).getGreen(), 160);
    EXPECT_LT (centreOf (true, 0).getBrightness(), 0.3f) << "right column at -100 is dark";
}
