/*
 * Checks a panel of two frequency knobs and two slope switches against the parameter store: the
 * text in the value boxes, the skewed travel of the high-pass knob, the layout, the dimmed arc,
 * the shared grip and the cached background. make() binds and lays out one panel, after which
 * tests act through the store, the value boxes or synthetic mouse and key events. Painted results
 * are sampled from an image, so no window is needed. The background lives in JUCE's process-wide
 * image cache, which teardown therefore empties of unused images.
 */
#include "plugin/editor/KVQq_DigitalHpfPanel.h"
#include "support/ImageProbe.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>
#include <cmath>

using namespace SyntheticMouse;
using juce::Point;
using ::testing::IsEmpty;

namespace
{
struct KVQq_DigitalHpfPanelTest : LoggingStoreFixture
{
    std::unique_ptr<KVQq_DigitalHpfPanel> panel;

    // Values a test stores before this call are the ones the knobs start with. The mid frequency
    // is set after the knobs are attached, so the skew replaces the travel they were bound with.
    KVQq_DigitalHpfPanel& make()
    {
        panel = std::make_unique<KVQq_DigitalHpfPanel>();
        panel->attachKnobs (store.get());
        panel->attach (store.get());
        panel->setHpfMidFrequency (100.0f);
        panel->setBounds (2194, 20, 360, 354);
        recorder.events.clear();
        return *panel;
    }

    // The panel goes first because releaseUnusedImages drops just the images nobody else holds;
    // with the panel alive, its background would stay cached for the next test.
    void TearDown() override
    {
        panel.reset();
        juce::ImageCache::releaseUnusedImages();
        LoggingStoreFixture::TearDown();
    }

    // The pixel on the value arc at a proportion of the knob's travel.
    static juce::Colour arcPixel (const juce::Image& image, KVQq_FilterSlider_LAF& laf, float proportion)
    {
        // Angles run clockwise from the top, from 1.2 pi at proportion 0 to 2.8 pi at 1.
        // Proportion 0.5 gives 2 pi, the top of the knob: for a 160 pixel image that is x = 80, y
        // = 80 minus the arc radius.
        const float angle = 1.2f * juce::MathConstants<float>::pi + proportion * 1.6f * juce::MathConstants<float>::pi;
        const float r = (float) image.getWidth() / 2.0f;
        return image.getPixelAt ((int) std::round (r + laf.getArcRadius() * std::sin (angle)),
                                 (int) std::round (r - laf.getArcRadius() * std::cos (angle)));
    }
};
}

// The unit changes at 1000 Hz: 100 is shown in Hz and 1000 as 1.0 kHz, both with one decimal.
TEST_F (KVQq_DigitalHpfPanelTest, KnobsShowFrequencies)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    store->setAutomatableValue (nullptr, LPF_FREQUENCY, 1000.0f);
    auto& p = make();
    EXPECT_EQ (p.getHpfKnob().getValueBox().getText(), juce::String ("100.0 Hz"));
    EXPECT_EQ (p.getLpfKnob().getValueBox().getText(), juce::String ("1.0 kHz"));
    store->setAutomatableValue (nullptr, LPF_FREQUENCY, 20000.0f);
    EXPECT_EQ (p.getLpfKnob().getValueBox().getText(), juce::String ("20.0 kHz"));
    EXPECT_EQ (KVQq_FilterSlider::frequencyText (1500.0), juce::String ("1.5 kHz"));
}

TEST_F (KVQq_DigitalHpfPanelTest, TypedFrequenciesAndRejectedText)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    auto& p = make();
    auto& box = p.getHpfKnob().getValueBox();
    // The synchronous notification makes the box report its text as if the user had typed it,
    // before the next line runs.
    box.setText ("hello", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 100.0f);
    // Rejected text is replaced by the knob's present value, so the box never keeps showing
    // something the parameter is not.
    EXPECT_EQ (box.getText(), juce::String ("100.0 Hz"));
    EXPECT_THAT (recorder.events, IsEmpty()) << "not even a gesture";

    // The unit in the text counts: 0.2 kHz is stored as 200 and, being below 1000, shown again in
    // Hz.
    box.setText ("0.2kHz", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 200.0f);
    EXPECT_EQ (box.getText(), juce::String ("200.0 Hz"));
}

TEST_F (KVQq_DigitalHpfPanelTest, HpfHas100HzAtMidTravel)
{
    auto& knob = make().getHpfKnob();
    EXPECT_NEAR (knob.valueToProportionOfLength (100.0), 0.5, 1.0e-6);
    // The figure fits a JUCE skew on 20 to 250 Hz: the exponent is ln 0.5 / ln (80 / 230) = 0.656,
    // and (30 / 230) ^ 0.656 = 0.2627. On a linear travel 50 Hz would be at 0.13.
    EXPECT_NEAR (knob.valueToProportionOfLength (50.0), 0.2627, 1.0e-4);
}

TEST_F (KVQq_DigitalHpfPanelTest, TheUpArrowStepsTheSkewedTravel)
{
    auto& knob = make().getHpfKnob();
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 20.0f);
    ASSERT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    // A tenth of the travel with 100 Hz at its middle, not of the range the knob was bound with.
    const auto expected = knob.proportionOfLengthToValue (knob.valueToProportionOfLength (20.0) + 0.1);
    EXPECT_NEAR (store->getAutomatableValue (HPF_FREQUENCY), expected, 0.05);
    // The check above uses the knob's own mapping and would accept any skew, so this one pins the
    // result: 20 + 230 * 0.1 ^ (1 / 0.656) = 26.9. A linear tenth would end at 43.
    EXPECT_NEAR (store->getAutomatableValue (HPF_FREQUENCY), 26.9, 0.5);
}

TEST_F (KVQq_DigitalHpfPanelTest, LayoutAndTheArcDimsWhileTheFilterIsOff)
{
    store->setAutomatableValue (nullptr, HPF_ENGAGE, 1.0f);
    // 250 Hz is above the 100 Hz mid-travel, so the value arc covers the pixel sampled at
    // proportion 0.5.
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 250.0f);
    auto& p = make();
    auto& knob = p.getHpfKnob();
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (23, 71, 160, 160));
    EXPECT_EQ (p.getHpfSlopeSwitch().getBounds(), juce::Rectangle<int> (40, 246, 126, 75));
    // The low-pass knob mirrors the other one, with the same 23 pixel margin on the right: x =
    // 177.
    EXPECT_EQ (p.getLpfKnob().getX(), 360 - 160 - 23);

    const auto paintKnob = [&] { return ImageProbe::paint (160, 160, [&] (juce::Graphics& g) { knob.paint (g); }); };
    const auto on = arcPixel (paintKnob(), p.getFilterLookAndFeel(), 0.5f);
    store->setAutomatableValue (nullptr, HPF_ENGAGE, 0.0f);
    EXPECT_TRUE (knob.isBypassed());
    const auto off = arcPixel (paintKnob(), p.getFilterLookAndFeel(), 0.5f);
    // Over the dark track (0x12 red) the arc's red 0xd9 at alpha 0x73 blends to about 0x6b.
    EXPECT_GT (on.getRed(), 0xc0);
    EXPECT_NEAR (off.getRed(), 0x12 + (0xd9 - 0x12) * 0x73 / 0xff, 0x10) << "dimmed arc";
}

TEST_F (KVQq_DigitalHpfPanelTest, DraggingEitherKnobTurnsBothGrips)
{
    auto& p = make();
    auto& laf = p.getFilterLookAndFeel();
    auto& lpf = p.getLpfKnob();
    const auto before = laf.getGripAngle (KVQq_FilterSlider::sharedGripSlot);
    // The handlers are called directly, so a press below the 160 pixel knob works too; what counts
    // is the 50 pixels moved.
    const Point<float> down { 80.0f, 300.0f };
    lpf.mouseDown (press (lpf, down));
    lpf.mouseDrag (dragTo (lpf, down, { 80.0f, 250.0f }));
    lpf.mouseUp (press (lpf, { 80.0f, 250.0f }));
    EXPECT_NE (laf.getGripAngle (KVQq_FilterSlider::sharedGripSlot), before);
    // Both knobs name the same grip slot of one look-and-feel, so turning one changes the angle
    // that both are drawn with.
    EXPECT_EQ (p.getHpfKnob().getGripSlot(), lpf.getGripSlot());
}

TEST_F (KVQq_DigitalHpfPanelTest, ASecondPanelReusesTheBackground)
{
    auto& first = make();
    ASSERT_TRUE (first.getBackground().isValid());
    EXPECT_EQ (first.getBackground().getBounds(), juce::Rectangle<int> (0, 0, 720, 708));
    KVQq_DigitalHpfPanel second;
    second.setBounds (0, 0, 180, 177);
    // JUCE's Image comparison tells whether two images share their pixel data, not whether they
    // look alike. The second panel is half the size and still gets the 720 by 708 image, twice the
    // first panel's size.
    EXPECT_TRUE (second.getBackground() == first.getBackground()) << "the cached image under id 1";

    KVQq_DigitalHpfPanel unsized;
    juce::ImageCache::releaseUnusedImages();
    unsized.setBounds (0, 0, 0, 0);
}

// The host asks which parameter a component stands for. Parts nested in a slope switch answer with
// its engage parameter, while the value box and the panel itself answer -1.
TEST_F (KVQq_DigitalHpfPanelTest, SlopeSwitchesStandForTheirEngageParameters)
{
    auto& p = make();
    EXPECT_EQ (p.getControlParameterIndex (&p.getHpfKnob()), HPF_FREQUENCY);
    EXPECT_EQ (p.getControlParameterIndex (&p.getHpfSlopeSwitch().getSocket (1)), HPF_ENGAGE);
    EXPECT_EQ (p.getControlParameterIndex (&p.getLpfSlopeSwitch().getPositionLabel (2)), LPF_ENGAGE);
    EXPECT_EQ (p.getControlParameterIndex (&p.getLpfKnob()), LPF_FREQUENCY);
    EXPECT_EQ (p.getControlParameterIndex (&p.getHpfKnob().getValueBox()), -1);
    EXPECT_EQ (p.getControlParameterIndex (&p), -1);
}
