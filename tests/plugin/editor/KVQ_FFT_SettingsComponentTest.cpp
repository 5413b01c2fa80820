/*
 * Checks the analyser settings panel against a store that logs its writes: layout at two scales,
 * painting, values going both ways, typed text, tooltips and threads. A test either sets a value
 * in the store and looks at the control, or works a control and looks at the store and the log,
 * which tells writes that name a source from those that do not. Some results arrive only through
 * the message loop, so those tests pump it until the value appears.
 */
#include "plugin/editor/KVQ_FFT_SettingsComponent.h"
#include "support/ImageProbe.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"
#include <gtest/gtest.h>
#include <cmath>
#include <thread>

namespace
{
struct KVQ_FFT_SettingsComponentTest : LoggingStoreFixture
{
    std::unique_ptr<KVQ_FFT_SettingsComponent> settings;

    // Builds a panel at the given scale and replaces the previous one, so a reference from an
    // earlier call must not be used afterwards. The scale is stored before the panel is built,
    // because the panel already has its size when the constructor returns.
    KVQ_FFT_SettingsComponent& make (double scale = 1.0)
    {
        store->setNonAutomatableValue (nullptr, SCALE_FACTOR, scale);
        settings = std::make_unique<KVQ_FFT_SettingsComponent> (store.get());
        return *settings;
    }

    void TearDown() override
    {
        // The panel was given a plain pointer to the store, so it is deleted before the base class
        // tears down.
        settings.reset();
        LoggingStoreFixture::TearDown();
    }

    juce::var na (int index) { return store->getNonAutomatableValue (index); }
    void set (int index, juce::var v) { store->setNonAutomatableValue (nullptr, index, v); }

    // A click on a toggling button: the state flips, then onClick runs.
    static void click (juce::Button& b) { b.setToggleState (! b.getToggleState(), juce::sendNotification); }

    // The formatted text after typing into a knob's value label.
    static juce::String type (KVQ_FFT_RotarySlider& knob, const juce::String& text)
    {
        knob.getValueLabel().setText (text, juce::sendNotificationSync);
        return knob.getValueLabel().getText();
    }

    /** Runs the message loop until the knob's value reached the store. */
    bool written (int index, double value)
    {
        return kvqtest::pumpMessagesUntil ([&] { return (double) na (index) == value; }, 2000);
    }
};

TEST_F (KVQ_FFT_SettingsComponentTest, LayoutAtScaleOneAndTwo)
{
    for (double s : { 1.0, 2.0 })
    {
        auto& c = make (s);
        const int k = (int) s;
        ASSERT_EQ (c.getBounds(), juce::Rectangle<int> (0, 0, 720 * k, 200 * k)) << "scale " << s;
        c.resized();
        EXPECT_EQ (c.getScale(), (float) s);
        EXPECT_EQ (c.powerCaption.getBounds(), juce::Rectangle<int> (40, 15, 75, 20) * k) << "scale " << s;
        EXPECT_EQ (c.powerButton.getBounds(), juce::Rectangle<int> (44, 54, 70, 70) * k) << "scale " << s;
        EXPECT_EQ (c.resolutionKnob.getBounds(), juce::Rectangle<int> (180, 50, 75, 75) * k) << "scale " << s;
        EXPECT_EQ (c.zoomKnob.getBounds(), juce::Rectangle<int> (600, 50, 75, 75) * k) << "scale " << s;
        const int rowY = 165 * k + (k - 1) * (200 - 165 - 35);
        EXPECT_EQ (c.inputButton.getBounds(), juce::Rectangle<int> (31 * k, rowY, 46 * k, 20 * k)) << "scale " << s;
        EXPECT_EQ (c.outputButton.getX(), s == 1.0 ? 81 : 162);
        EXPECT_EQ (c.freezeButton.getBounds(), juce::Rectangle<int> (s == 1.0 ? 143 : 286, rowY, 40 * k, 20 * k));
        EXPECT_EQ (c.heightButtons[0].getX(), s == 1.0 ? 572 : 1144);
        EXPECT_EQ (c.heightButtons[1].getX(), s == 1.0 ? 616 : 1232);
        EXPECT_EQ (c.heightButtons[2].getX(), s == 1.0 ? 660 : 1320);
        EXPECT_EQ (c.heightButtons[0].shapeImage.getWidth(), 80 * k) << "icons at twice the size";
    }
}

TEST_F (KVQ_FFT_SettingsComponentTest, ScaleIsReadThroughTheSafeHelper)
{
    // A scale that is not a positive number counts as 1, giving 720 px, while 7 is held to 2,
    // giving 1440 px.
    for (double bad : { std::nan (""), 0.0, -1.0 })
    {
        auto& c = make (bad);
        EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (0, 0, 720, 200)) << "stored scale " << bad;
    }
    EXPECT_EQ (make (7.0).getWidth(), 1440) << "held to 2";
}

TEST_F (KVQ_FFT_SettingsComponentTest, PaintFillsTheGradientAndTheDarkerBottomBand)
{
    auto& c = make (2.0);
    c.resized();
    const auto image = ImageProbe::paint (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
    EXPECT_EQ (image.getPixelAt (2, 0), juce::Colour (0xff3b4b60));
    EXPECT_LT (image.getPixelAt (2, 395).getBrightness(), image.getPixelAt (2, 290).getBrightness()) << "the bottom band";
    EXPECT_GT (image.getPixelAt (1144 + 40, 330 + 10).getAlpha(), 0);
}

TEST_F (KVQ_FFT_SettingsComponentTest, HeightIconsAreOutlinesOfTheirStep)
{
    auto& c = make (1.0);
    for (int step : { 1, 2, 3 })
    {
        juce::Image icon;
        c.drawHeightIcon (step, icon, 40, 20, juce::Colours::white);
        ASSERT_EQ (icon.getBounds(), juce::Rectangle<int> (80, 40));
        int rows = 0;
        // Column 17 is opaque over the shape's full height, so the number of opaque rows is that
        // height: 7 * (1 + 1) = 14 for step 1.
        for (int y = 0; y < 40; ++y)
            rows += icon.getPixelAt (17, y).getAlpha() > 128 ? 1 : 0;
        EXPECT_EQ (rows, 7 * (step + 1)) << "step " << step << ": 14, 21, 28 px tall";
    }

    // It starts as a valid 4 by 4 image, so the check shows that the call empties it and does not
    // just return.
    juce::Image none (juce::Image::ARGB, 4, 4, true);
    c.drawHeightIcon (1, none, 0, 20, juce::Colours::white);
    EXPECT_FALSE (none.isValid()) << "no image of width 0";
}

TEST_F (KVQ_FFT_SettingsComponentTest, ControlsFollowTheStore)
{
    auto& c = make();
    set (ANALYSER_RESOLUTION, 10);
    set (ANALYSER_ZOOM, -60.0);
    set (ANALYSER_FREEZE, true);
    set (ANALYSER_ON_OFF, true);
    EXPECT_EQ (c.resolutionKnob.getValue(), 10.0);
    EXPECT_EQ (c.zoomKnob.getValue(), -60.0);
    EXPECT_TRUE (c.freezeButton.getToggleState());
    EXPECT_TRUE (c.powerButton.getToggleState());

    // 40 lies outside the range, so the knob stops at 6 and the panel writes 6 back; otherwise the
    // store and the knob would hold different values.
    set (ANALYSER_SLOPE, 40.0);
    EXPECT_EQ (c.slopeKnob.getValue(), 6.0) << "held to the range";
    EXPECT_EQ ((double) na (ANALYSER_SLOPE), 6.0) << "and the held value stored";
    set (ANALYSER_SPEED, 0.5);
    EXPECT_EQ (c.speedKnob.getValueLabel().getText(), "50%") << "the value label follows";

    const auto speedWrites = log->writesWithSource (ANALYSER_SPEED);
    const double speed = c.speedKnob.getValue();
    set (ANALYSER_SPEED, std::nan (""));
    // The condition is never true, so the loop runs until its time is up.
    kvqtest::pumpMessagesUntil ([] { return false; }, 50); // give a wrong write back its chance
    EXPECT_EQ (c.speedKnob.getValue(), speed) << "NaN is not taken";
    EXPECT_EQ (log->writesWithSource (ANALYSER_SPEED), speedWrites) << "and nothing is written back";
}

TEST_F (KVQ_FFT_SettingsComponentTest, KnobsAndButtonsWriteTheirValuesWithThemselvesAsSource)
{
    auto& c = make();
    c.resolutionKnob.setValue (9.0, juce::sendNotificationSync);
    // The knob holds a double, so the type is checked as well as the number: 9 must arrive as an
    // int and not as 9.0.
    EXPECT_TRUE (na (ANALYSER_RESOLUTION).isInt()) << "RESOLUTION is stored as a whole number";
    EXPECT_EQ ((int) na (ANALYSER_RESOLUTION), 9);
    click (c.powerButton);
    click (c.freezeButton);
    EXPECT_EQ ((bool) na (ANALYSER_ON_OFF), c.powerButton.getToggleState());
    EXPECT_EQ ((bool) na (ANALYSER_FREEZE), c.freezeButton.getToggleState());
    for (int index : { ANALYSER_RESOLUTION, ANALYSER_ON_OFF, ANALYSER_FREEZE })
        EXPECT_GE (log->writesWithSource (index), 1) << "index " << index;
}

struct TypedCase
{
    const char* knob;
    const char* typed;
    double value;
    const char* shown;
};

TEST_F (KVQ_FFT_SettingsComponentTest, TypedValuesAreParsedAndShownFormatted)
{
    auto& c = make();
    // Taking the name as a juce::String makes == compare the text; between two plain character
    // pointers it would compare addresses. A name other than speed or slope gives the zoom knob.
    const auto knob = [&c] (juce::String name) -> KVQ_FFT_RotarySlider& {
        return name == "speed" ? c.speedKnob : name == "slope" ? c.slopeKnob
                                                               : c.zoomKnob;
    };

    // The rows share one panel and their order matters: text without a number keeps the value of
    // the row before, so "abc" after "500" still shows 100%. SPEED is typed in percent, 50 giving
    // 0.5. ZOOM takes both 45 and -60 as negative values, since it is shown without its sign.
    const TypedCase cases[] = {
        // clang-format off
        { "speed", "50", 0.5, "50%" },           { "speed", "500", 1.0, "100%" },
        { "speed", "abc", 1.0, "100%" },         { "slope", "-3", -3.0, "-3.0 dB/oct." },
        { "slope", "9", 6.0, "6.0 dB/oct." },    { "slope", "abc", 6.0, "6.0 dB/oct." },
        { "zoom", "-60", -60.0, "60.0 dB" },     { "zoom", "45", -45.0, "45.0 dB" },
        { "zoom", "abc", -45.0, "45.0 dB" },
        // clang-format on
    };

    for (auto& t : cases)
    {
        auto& k = knob (t.knob);
        EXPECT_EQ (type (k, t.typed), t.shown) << t.knob << " \"" << t.typed << "\"";
        EXPECT_DOUBLE_EQ (k.getValue(), t.value) << t.knob << " \"" << t.typed << "\"";
    }

    EXPECT_TRUE (written (ANALYSER_ZOOM, -45.0)) << "the typed value reaches the store, got " << (double) na (ANALYSER_ZOOM);
}

struct ChannelCase
{
    const char* name;
    bool input;
    int expected;
};

TEST_F (KVQ_FFT_SettingsComponentTest, ChannelButtonsFlipTheirChannelAndShowTheStoredOne)
{
    auto& c = make();
    set (ANALYSER_CHANNEL, 2);
    EXPECT_TRUE (c.inputButton.getToggleState() && c.outputButton.getToggleState());

    // The channel is 0 for input alone, 1 for output alone, 2 for both and 3 for neither. From 2,
    // a click on Input leaves the output, 1; a click on Output then leaves neither, 3; another
    // click on Input gives 0. The rows depend on this order.
    for (auto s : { ChannelCase { "Input", true, 1 }, ChannelCase { "Output", false, 3 }, ChannelCase { "Input", true, 0 } })
    {
        click (s.input ? c.inputButton : c.outputButton);
        EXPECT_EQ ((int) na (ANALYSER_CHANNEL), s.expected) << s.name;
        EXPECT_EQ (c.inputButton.getToggleState(), s.expected == 0 || s.expected == 2) << s.name;
        EXPECT_EQ (c.outputButton.getToggleState(), s.expected == 1 || s.expected == 2) << s.name;
    }

    set (ANALYSER_CHANNEL, 7);
    // Counted after 7 was stored, so that write is not in the difference. Each click flips a
    // button, and the panel must put it back to off without writing.
    const auto writes = log->written (ANALYSER_CHANNEL).size();
    click (c.inputButton);
    click (c.outputButton);
    EXPECT_EQ (log->written (ANALYSER_CHANNEL).size(), writes) << "an unknown channel is left alone";
    EXPECT_FALSE (c.inputButton.getToggleState() || c.outputButton.getToggleState()) << "both stay off";
}

TEST_F (KVQ_FFT_SettingsComponentTest, HeightIsReadOnceAndWrittenForEveryViewOnlyWhenItChanges)
{
    set (ANALYSER_HEIGHT, 5);
    auto& c = make();
    EXPECT_TRUE (c.heightButtons[0].getToggleState()) << "an unknown height shows x1";
    EXPECT_FALSE (c.heightButtons[1].getToggleState() || c.heightButtons[2].getToggleState());

    const auto before = log->written (ANALYSER_HEIGHT).size();
    // The click changes two buttons of the radio group, the third to on and the first to off, and
    // must still lead to a single write, of index 2.
    click (c.heightButtons[2]);
    const auto heights = log->written (ANALYSER_HEIGHT);
    ASSERT_EQ (heights.size(), before + 1) << "one write";
    EXPECT_EQ (heights.back(), 2);
    EXPECT_EQ (log->writesWithSource (ANALYSER_HEIGHT), 0) << "no source: every view hears it";
    EXPECT_FALSE (c.heightButtons[0].getToggleState()) << "radio group";

    // The store now holds 1 while the third button is still on, so the first selectHeight has
    // something to write and the second finds 2 already there.
    set (ANALYSER_HEIGHT, 1);
    EXPECT_TRUE (c.heightButtons[2].getToggleState()) << "the height is not followed";
    c.selectHeight();
    EXPECT_EQ (log->written (ANALYSER_HEIGHT).back(), 2);
    const auto count = log->written (ANALYSER_HEIGHT).size();
    c.selectHeight();
    EXPECT_EQ (log->written (ANALYSER_HEIGHT).size(), count) << "unchanged: nothing written";
}

TEST_F (KVQ_FFT_SettingsComponentTest, TooltipsExistOnlyWhileHintsAreVisible)
{
    set (HINTS_VISIBLE, false);
    auto& c = make (2.0);
    EXPECT_EQ (c.getTooltipWindow(), nullptr);
    set (HINTS_VISIBLE, true);
    ASSERT_NE (c.getTooltipWindow(), nullptr);
    EXPECT_EQ (c.getTooltipWindow()->getParentComponent(), &c);

    auto& laf = dynamic_cast<KVQ_FFT_SettingsComponent::ToolTipWindow_LAF&> (c.getTooltipWindow()->getLookAndFeel());
    const auto layout = laf.layoutTooltipText ("ZOOM", juce::Colours::black);
    EXPECT_NEAR (layout.getHeight(), 28.0f * 1.2f, 6.0f) << "14 px text at scale 2";
    // The mouse is near the lower right corner of the 1440 by 400 panel, so the tip has to open to
    // its left to stay inside. The width limit at scale 2 is 2 * 400 = 800 px plus 40 px of
    // margins.
    const auto tip = laf.getTooltipBounds (c.zoomKnob.getTooltip(), { 1400, 380 }, c.getLocalBounds());
    EXPECT_TRUE (c.getLocalBounds().contains (tip)) << tip.toString();
    EXPECT_LE (tip.getWidth(), 40 + 800) << "at most 400 s wide plus the margins";
    EXPECT_LT (tip.getRight(), 1400) << "left of a mouse right of the centre";

    set (HINTS_VISIBLE, false);
    EXPECT_EQ (c.getTooltipWindow(), nullptr);
    set (HINTS_VISIBLE, false); // off again with no window: nothing to do
}

TEST_F (KVQ_FFT_SettingsComponentTest, ChangeHeardOffTheMessageThreadWaitsForIt)
{
    auto& c = make();
    set (ANALYSER_RESOLUTION, 7);
    // The thread is joined before the knob is read and the message loop has not run since, so the
    // knob can show 9 at that point only if the change was applied on the host thread.
    std::thread host ([&] { set (ANALYSER_RESOLUTION, 9); set (ANALYSER_FREEZE, true); });
    host.join();
    EXPECT_EQ (c.resolutionKnob.getValue(), 7.0) << "not touched off the message thread";
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return c.resolutionKnob.getValue() == 9.0 && c.freezeButton.getToggleState(); }))
        << "applied on the message thread: " << c.resolutionKnob.getValue();
}
}

namespace
{
TEST_F (KVQ_FFT_SettingsComponentTest, WritesScreenshotsWhenAsked)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("KVQ_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "KVQ_SCREENSHOT_DIR not set";

    for (int scale : { 1, 2 })
    {
        auto& c = make (scale);
        c.resized();
        c.speedKnob.getValueLabel().setVisible (true);
        const auto image = ImageProbe::paint (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
        const juce::File file = juce::File (folder).getChildFile ("analyser-settings-scale-" + juce::String (scale) + ".png");
        file.getParentDirectory().createDirectory();
        // juce::FileOutputStream appends to a file that exists, so an older picture is deleted
        // first; the new one would otherwise follow it in the same file.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
}
