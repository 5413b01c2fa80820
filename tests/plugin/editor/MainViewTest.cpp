/*
 * Drives the main view through a parameter store and checks its layout, its parameter lookup, its
 * typed values and the two editions of its background. A fixture builds the view at 2664 x 394 and
 * records what is written to the store, so a test can change a value, look at the view, then look
 * at the recorded events. Backgrounds are looked up in JUCE's process-wide image cache, which
 * outlives a view and therefore has to be emptied where a test depends on what was rendered. A
 * slow, plainly drawn texture serves as the reference for the pixel comparisons.
 */
#include "plugin/editor/MainView.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KnobImageRendering.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>
#include <map>
#include <thread>

using juce::Rectangle;
using ::testing::IsEmpty;

namespace
{
// Holds the store, the recorder and the look-and-feel around one view at a time. Each test calls
// make() first and paints or edits through the helpers.
struct MainViewTest : LoggingStoreFixture
{
    // Declared before the view, which is given a pointer to it, so that members destroyed in
    // reverse order let the view go first.
    KVQq_LAF laf;
    std::unique_ptr<MainView> view;

    // Builds and lays out a view. On a second call the new view is constructed before the
    // assignment destroys the old one, so a test that needs the first one gone has to call
    // view.reset() itself.
    MainView& make()
    {
        view = std::make_unique<MainView> (store.get(), &laf);
        view->setBounds (0, 0, 2664, 394);
        // Dropped last, so that a test sees only the events it causes and none from construction
        // or layout.
        recorder.events.clear();
        return *view;
    }

    void TearDown() override
    {
        // The view was given the store's pointer, so it has to go before the base fixture is torn
        // down.
        view.reset();
        LoggingStoreFixture::TearDown();
    }

    // Paints the view with all its children. Scale 1 gives 1332 x 197, half a pixel per view unit,
    // and scale 2 gives 2664 x 394, one pixel per unit. Pixel (5, 98) at scale 1 is therefore unit
    // (10, 196).
    juce::Image paintView (int scale = 1)
    {
        auto image = ImageProbe::blank (2664 / 2 * scale, 394 / 2 * scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale * 0.5f));
        view->paintEntireComponent (g, false);
        return image;
    }

    // Types a text and runs the message loop until a change is recorded, for at most 100 short
    // rounds. A change already in the recorder ends the wait at once, so the events have to be
    // clear beforehand. Running out of rounds is not reported here; the caller's own check has to
    // notice it.
    void commitTyped (SliderValueTextBox& box, const char* text)
    {
        box.setText (text, juce::sendNotificationSync);
        for (int i = 0; i < 100 && juce::MessageManager::getInstance()->runDispatchLoopUntil (1); ++i)
            if (recorder.count (ParamsEvent::change) > 0)
                break;
    }
};
}

TEST_F (MainViewTest, ChildrenAtTheirPlacesAtTwiceTheDesignSize)
{
    auto& v = make();
    EXPECT_EQ (v.hiBoostCurveKnob.getBounds(), Rectangle<int> (830, 127, 234, 234));
    EXPECT_EQ (v.outputMeter.getBounds(), Rectangle<int> (2574, 20, 70, 354));
    EXPECT_EQ (v.thdKnob.getBounds(), Rectangle<int> (2032, 116, 150, 130));
    EXPECT_EQ (v.filterPanel.getBounds(), Rectangle<int> (2194, 20, 360, 354));
    EXPECT_EQ (v.loBoostKnob.getCaption().getBounds(), Rectangle<int> (91, 118, 95, 40));
    EXPECT_EQ (v.loBoostKnob.getValueBox().getBounds(), Rectangle<int> (228, 221, 117, 40));
    // Asserted, not just expected, because the next line dereferences the pointer.
    ASSERT_NE (v.hiBoostCurveKnob.getNarrowPictogram(), nullptr);
    EXPECT_EQ (v.hiBoostCurveKnob.getNarrowPictogram()->getBounds(), Rectangle<int> (820, 332, 60, 34));
    EXPECT_EQ (v.hiBoostCurveKnob.getWidePictogram()->getBounds(), Rectangle<int> (1012, 332, 60, 34));
    EXPECT_GT (v.getMakerLogo().getHeight(), 0);
    EXPECT_EQ (v.getMakerLogo().getWidth(), 388);
}

TEST_F (MainViewTest, ParameterUnderAComponent)
{
    auto& v = make();
    struct Case
    {
        const char* label;
        const juce::Component* c;
        int expected;
    };
    // Parts of a control, such as a caption, a position label or a socket, lead to the parameter
    // of the control they belong to. The value box is the exception and gives -1, as do plain
    // containers and a null pointer.
    const Case cases[] {
        { "ENGAGE push area", &v.engageButton.getPushArea (0), ENGAGE },
        { "LO position label", &v.loFrequencySwitch.getPositionLabel (1), LO_HZ },
        { "HI CUT caption", &v.hiCutFrequencySwitch.getCaption(), HI_CUT_KHZ },
        { "LO BOOST knob", &v.loBoostKnob, LO_BOOST },
        { "LO BOOST value box", &v.loBoostKnob.getValueBox(), -1 },
        { "MAKEUP", &v.makeupKnob, MAKEUP },
        { "HPF socket", &v.filterPanel.getHpfSlopeSwitch().getSocket (2), HPF_ENGAGE },
        { "LPF knob", &v.filterPanel.getLpfKnob(), LPF_FREQUENCY },
        { "panel", &v.filterPanel, -1 },
        { "the view", &v, -1 },
        { "nothing", nullptr, -1 },
    };
    for (auto& c : cases)
        EXPECT_EQ (v.getControlParameterIndex (c.c), c.expected) << c.label;
}

TEST_F (MainViewTest, TypedValuesGoThroughEachKnobsConversion)
{
    auto& v = make();
    // A comma is accepted as the decimal separator.
    commitTyped (v.thdKnob.getValueBox(), "12,5");
    EXPECT_FLOAT_EQ (store->getAutomatableValue (THD), 12.5f);

    v.hiCutKnob.getValueBox().setText ("3", juce::sendNotificationSync);
    // The typed 3 is a place on the dial and not the stored value. Converting the stored value
    // back gives 0.3 of the knob's travel, with a little room for rounding.
    EXPECT_NEAR (v.hiCutKnob.valueToProportionOfLength (store->getAutomatableValue (HI_CUT)), 0.3, 0.02);

    store->setAutomatableValue (nullptr, LO_BOOST, 2.5f);
    // Cleared so that the write of 2.5 above cannot be mistaken for one made by the text that is
    // not a number.
    recorder.events.clear();
    v.loBoostKnob.getValueBox().setText ("x", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (LO_BOOST), 2.5f);
    EXPECT_EQ (v.loBoostKnob.getValueBox().getText(), juce::String ("2.5"));
    EXPECT_THAT (recorder.events, IsEmpty());
    // -1.25 is exact in binary, so it is a true tie between -1.2 and -1.3 at one decimal.
    EXPECT_EQ (v.gainKnob.getTextFromValue (-1.25), juce::String ("-1.2"));
}

TEST_F (MainViewTest, LimitedEditionSwapsBackgroundBadgeAndCaps)
{
    auto& v = make();
    // A spot close to mid-height, where the sheen fades to nothing, so the colour is practically
    // the bare noise: 26 to 35 in grey.
    const auto grey = paintView().getPixelAt (5, 98);
    EXPECT_TRUE (grey.getRed() >= 26 && grey.getRed() <= 36 && grey.getRed() == grey.getGreen()) << juce::String::toHexString ((int) grey.getARGB());
    EXPECT_FALSE (v.getBadge().isVisible());

    store->setNonAutomatableValue (nullptr, LIMITED_EDITION, true);
    EXPECT_TRUE (v.isLimitedEdition());
    EXPECT_TRUE (v.getBadge().isVisible());
    const auto red = paintView (2).getPixelAt (10, 197);
    // The red noise runs from 190 to 204 and the green from 26 to 40; the limits leave a little
    // room around both.
    EXPECT_TRUE (red.getRed() >= 190 && red.getRed() <= 205 && red.getGreen() < 45) << juce::String::toHexString ((int) red.getARGB());
    for (juce::int64 id = 258; id <= 261; ++id)
        EXPECT_TRUE (juce::ImageCache::getFromHashCode (id).isValid()) << id;
    // Image's == compares the shared pixel data and not the pixels, so an equal copy would fail
    // here.
    EXPECT_TRUE (v.getBackground() == juce::ImageCache::getFromHashCode (MainView::limitedBackgroundId));
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (0).isValid()) << "no second copy of the background under id 0";

    const auto rendered = laf.getRenderedImageCount();
    store->setNonAutomatableValue (nullptr, LIMITED_EDITION, true);
    EXPECT_EQ (laf.getRenderedImageCount(), rendered) << "a repeated on renders nothing";

    store->setNonAutomatableValue (nullptr, LIMITED_EDITION, false);
    EXPECT_FALSE (v.getBadge().isVisible());
    EXPECT_TRUE (v.getBackground() == juce::ImageCache::getFromHashCode (MainView::normalBackgroundId));
}

TEST_F (MainViewTest, LimitedEditionFromAnotherThreadWaitsForTheMessageThread)
{
    auto& v = make();
    std::thread host ([this] { store->setNonAutomatableValue (nullptr, LIMITED_EDITION, true); });
    // Joined before the check, so the write has certainly happened. The message loop has not run
    // since, so the badge must still be hidden.
    host.join();
    EXPECT_FALSE (v.getBadge().isVisible());
    for (int i = 0; i < 100 && ! v.getBadge().isVisible(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (v.getBadge().isVisible());
}

// The normal background is kept for the life of the process, so a view
// opened after the image cache let go of everything unused draws the same
// image again instead of rendering it anew, and never a blank one.
TEST_F (MainViewTest, TheBackgroundOutlivesTheImageCacheAcrossOpenings)
{
    make();
    const auto first = juce::ImageCache::getFromHashCode (MainView::normalBackgroundId);
    ASSERT_TRUE (first.isValid());
    view.reset();
    juce::ImageCache::releaseUnusedImages();
    make();
    // Compares addresses: a second image with equal pixels would not pass.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (MainView::normalBackgroundId).getPixelData(), first.getPixelData());
    const auto pixel = paintView().getPixelAt (5, 98);
    EXPECT_GE (pixel.getRed(), 26) << "not left blank";
}

// Each background is 3.2 MB: a view renders only the edition it shows.
TEST_F (MainViewTest, RendersTheBackgroundOfTheEditionShownOnly)
{
    view.reset();
    // The cache is shared by the whole process, so an earlier test may have left the limited
    // background in it.
    juce::ImageCache::releaseUnusedImages();
    make();
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (MainView::normalBackgroundId).isValid());
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (MainView::limitedBackgroundId).isValid());
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (0).isValid()) << "no second copy of the background under id 0";
}

// The background's noise drawn the plain way over twice the view's size in
// each direction: the sequence pixel by pixel, then the sheen filled over the
// whole image. Built once per edition, it is slow.
static const juce::Image& plainTexture (bool limited)
{
    // Elements of a std::map stay where they are when others are added, so a reference handed out
    // for one edition survives the making of the other.
    static std::map<bool, juce::Image> made;
    auto& image = made[limited];
    if (image.isValid())
        return image;

    // Twice 2664 by twice 394.
    image = juce::Image (juce::Image::ARGB, 5328, 788, true);
    // A single generator runs through the whole image, row by row. The seed, the order of the
    // pixels and the number of draws for each have to stay in step with the renderer, or every
    // later pixel differs.
    KnobImages::Grain grain (limited ? 0x2545f491u : 0x9e3779b9u);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (limited)
            {
                // Each draw has its own statement because C++ leaves the order of evaluating
                // function arguments open; drawn inside the Colour call, the channels could swap
                // their values.
                const auto r = (juce::uint8) (190 + grain.next (15));
                const auto g = (juce::uint8) (26 + grain.next (15));
                const auto b = (juce::uint8) (26 + grain.next (15));
                image.setPixelAt (x, y, juce::Colour (r, g, b));
            }
            else
            {
                // One draw serves all three channels, against three draws per pixel in the limited
                // edition.
                const auto level = (juce::uint8) (26 + grain.next (10));
                image.setPixelAt (x, y, juce::Colour (level, level, level));
            }
        }

    juce::Graphics g (image);
    // White at alpha 6 along the top and bottom edges, fading to none at mid-height. At the edges
    // it lifts a level of 26 by about 5. It blends over the noise, so it has to be painted after
    // it.
    juce::ColourGradient sheen (juce::Colour (0x06ffffffu), 0.0f, 0.0f, juce::Colour (0x06ffffffu), 0.0f, 788.0f, false);
    sheen.addColour (0.5, juce::Colour (0x00ffffffu));
    g.setGradientFill (sheen);
    g.fillAll();
    return image;
}

// The view shows at most one pixel per view unit (GUI scale 2), so the
// background keeps no more: every other pixel of every other row.
TEST (MainViewBackground, IsTheNoiseUnderTheSheenAtTheSizeShown)
{
    for (bool limited : { false, true })
    {
        const auto rendered = MainView::renderBackground (limited);
        const auto& plain = plainTexture (limited);
        ASSERT_EQ (rendered.getBounds(), Rectangle<int> (0, 0, 2664, 394)) << "the view's own size";
        // Mapped once for reading, since over a million pixels are compared for each edition.
        const juce::Image::BitmapData a (rendered, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (plain, juce::Image::BitmapData::readOnly);
        std::string difference;
        // The non-empty text also ends the outer loop, so a failure reports the first differing
        // pixel and not a million of them.
        for (int y = 0; y < rendered.getHeight() && difference.empty(); ++y)
            for (int x = 0; x < rendered.getWidth(); ++x)
                if (a.getPixelColour (x, y) != b.getPixelColour (2 * x, 2 * y))
                {
                    difference = "pixel (" + std::to_string (x) + ", " + std::to_string (y) + "): " + a.getPixelColour (x, y).toString().toStdString() + " vs " + b.getPixelColour (2 * x, 2 * y).toString().toStdString();
                    break;
                }
        EXPECT_EQ (difference, "") << (limited ? "limited" : "normal") << " edition";
    }
}

// Where two pictures differ: how many pixels, by how much at most (in any
// channel), and the box around them.
struct ImageDifference
{
    int pixels = 0, largest = 0;
    Rectangle<int> area;
};

static std::ostream& operator<< (std::ostream& os, const ImageDifference& d)
{
    return os << d.pixels << " pixels differ, by up to " << d.largest << " in " << d.area.toString();
}

// Walks the size of the first image, so both have to be equally large for the result to cover them
// fully.
static ImageDifference differenceOf (const juce::Image& a, const juce::Image& b)
{
    ImageDifference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int largest = juce::jmax (std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                            std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
            if (largest == 0)
                continue;
            ++d.pixels;
            d.largest = juce::jmax (d.largest, largest);
            // The count has just been raised, so 1 marks the first differing pixel, which starts
            // the box.
            d.area = d.pixels == 1 ? Rectangle<int> (x, y, 1, 1) : d.area.getUnion ({ x, y, 1, 1 });
        }
    return d;
}

// On screen nothing changes at the scales a user picks from the menu: the
// editor's transform and the view's place under the menu bar, the background
// painted, and the full texture drawn at half size with the same cheap
// resampling, pixel for pixel; only the right edge at scale 2, which the
// half-size texture left a little transparent, is now fully covered.
TEST_F (MainViewTest, PaintsTheSamePixelsAsTheFullTextureAtMenuScales)
{
    auto& v = make();
    for (bool limited : { false, true })
    {
        store->setNonAutomatableValue (nullptr, LIMITED_EDITION, limited);
        ASSERT_EQ (v.isLimitedEdition(), limited);
        for (float scale : { 0.5f, 1.0f, 2.0f })
        {
            // Moves down 50 units first and scales afterwards, so the gap for the menu bar shrinks
            // too: 25 pixels at scale 1.
            const auto placed = juce::AffineTransform::translation (0.0f, 50.0f).scaled (scale * 0.5f);
            // 444 is the view's 394 plus the 50 above it. Scale 0.5 gives 666 x 111, scale 2 gives
            // 2664 x 444.
            const int w = juce::roundToInt (1332 * scale), h = juce::roundToInt (444 * scale / 2);
            const auto painted = ImageProbe::paint (w, h, [&] (juce::Graphics& g) {
                g.addTransform (placed);
                // Calls paint alone, which leaves out the child components that the reference does
                // not contain.
                v.paint (g);
            });
            const auto expected = ImageProbe::paint (w, h, [&] (juce::Graphics& g) {
                g.addTransform (placed);
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                g.drawImageTransformed (plainTexture (limited), juce::AffineTransform::scale (0.5f));
            });
            const auto d = differenceOf (painted, expected);
            const auto edge = painted.getBounds().removeFromRight (1);
            // Passes on an exact match, or when all differences lie in the last column and none
            // exceeds 3 in any channel.
            EXPECT_TRUE (d.pixels == 0 || (edge.contains (d.area) && d.largest <= 3))
                << (limited ? "limited" : "normal") << " edition at scale " << scale << ": " << d;
        }
    }
}

TEST_F (MainViewTest, WritesScreenshotsWhenAsked)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("KVQ_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "KVQ_SCREENSHOT_DIR not set";

    make();
    store->setNonAutomatableValue (nullptr, HARDWARE_IN_LEVEL_L, 6.0);
    store->setNonAutomatableValue (nullptr, HARDWARE_OUT_LEVEL_R, 22.0);
    for (int scale : { 1, 2 })
    {
        const juce::File file = juce::File (folder).getChildFile ("main-view-scale-" + juce::String (scale) + ".png");
        file.getParentDirectory().createDirectory();
        // JUCE's FileOutputStream writes at the end of an existing file, so a picture from an
        // earlier run has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (paintView (scale), out);
    }
}
