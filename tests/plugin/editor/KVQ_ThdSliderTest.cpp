/*
 * Drives one rotary knob with synthetic mouse events, typed text and direct paints, and checks
 * what reaches the parameter store. Each test calls make() to put a fresh knob for one parameter
 * on a 400 x 400 parent, acts on it, then reads its state or one of two records: recorder for
 * gestures and value changes, log for non-automatable writes such as the hover bits. Gestures
 * matter in particular: a begin needs its end even when the knob is destroyed in the middle of a
 * drag.
 */
#include "plugin/editor/KVQ_ThdSlider.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/ParameterBands.h"
#include "support/ImageProbe.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>
#include <cmath>

using namespace SyntheticMouse;
using namespace ParamsEvents;
using juce::Point;
using ::testing::ElementsAre;

namespace
{
struct KVQ_ThdSliderTest : LoggingStoreFixture
{
    juce::Component parent;
    std::unique_ptr<KVQ_ThdSlider> knob;

    // The value is stored before the knob is built, so the knob has to pick up its start value
    // from the store. The value box is a sibling of the knob under the parent, added hidden. Both
    // records are cleared last, so a test sees only what its own actions caused, not the set-up.
    KVQ_ThdSlider& make (int index, float value)
    {
        store->setAutomatableValue (nullptr, index, value);
        knob = std::make_unique<KVQ_ThdSlider> (store.get(), index);
        knob->setName (index == THD ? "THD" : "MAKEUP");
        parent.setBounds (0, 0, 400, 400);
        parent.addAndMakeVisible (*knob);
        parent.addChildComponent (knob->getValueBox());
        knob->setBounds (100, 100, 150, 130);
        recorder.events.clear();
        log->nonAutomatableWrites.clear();
        return *knob;
    }

    // The knob was given a raw pointer to the store, so it goes before the base fixture tears
    // down.
    void TearDown() override
    {
        knob.reset();
        LoggingStoreFixture::TearDown();
    }

    // The pixel at radius r (in knob radii) and angle (radians clockwise from 12 o'clock).
    static juce::Colour pixelOnKnob (const juce::Image& image, float r, float angle)
    {
        // These repeat the 150 x 130 bounds from make(): centre (75, 65) and a radius of 0.28 x
        // 130 = 36.4. For r = 0.72 at 1.775 pi the pixel is (58, 45), up and left of the centre.
        const float R = 0.28f * 130.0f, cx = 75.0f, cy = 65.0f;
        return image.getPixelAt ((int) std::round (cx + r * R * std::sin (angle)), (int) std::round (cy - r * R * std::cos (angle)));
    }
};
}

TEST_F (KVQ_ThdSliderTest, HoverWritesItsBitAndShowsTheValueBox)
{
    struct Case
    {
        int index;
        int bit;
    };
    for (auto c : { Case { THD, 0x10000 }, Case { MAKEUP, 0x20000 } })
    {
        auto& k = make (c.index, 0.0f);
        k.mouseEnter (at (k, { 75.0f, 65.0f }));
        EXPECT_THAT (log->written (MOUSE_OVER_PARAM), ElementsAre (c.bit)) << c.index;
        EXPECT_TRUE (k.getValueBox().isVisible()) << c.index;
        k.mouseExit (at (k, { 500.0f, 65.0f }));
        EXPECT_FALSE (k.getValueBox().isVisible()) << c.index;
        EXPECT_THAT (log->written (MOUSE_OVER_PARAM), ElementsAre (c.bit, noHighlightBit)) << c.index;
    }
    store->setNonAutomatableValue (nullptr, MOUSE_OVER_PARAM, highlightBitForParameter (LO_BOOST));
    EXPECT_FALSE (knob->getValueBox().isVisible()) << "another knob hovered";
}

TEST_F (KVQ_ThdSliderTest, AValueBoxClosedByAClickElsewhereDisappearsAtOnce)
{
    auto& k = make (THD, 0.0f);
    auto& box = k.getValueBox();
    k.mouseEnter (at (k, { 75.0f, 65.0f }));
    k.mouseDoubleClick (at (k, { 75.0f, 65.0f }));
    ASSERT_TRUE (box.isBeingEdited());

    // The open box holds the mouse: the knob hears no exit, the click only closes the box.
    static_cast<juce::Component&> (box).inputAttemptWhenModal();
    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_FALSE (box.isVisible()) << "the closed box stays until the pointer passes over the knob again";
}

TEST_F (KVQ_ThdSliderTest, ResetClickSetsZeroInsideAGesture)
{
    auto& k = make (THD, 40.0f);
    k.mouseDown (press (k, { 75.0f, 65.0f }, ctrl));
    k.mouseUp (press (k, { 75.0f, 65.0f }, ctrl));
    EXPECT_FLOAT_EQ (store->getAutomatableValue (THD), 0.0f);
    EXPECT_EQ (recorder.events.front(), begin (THD));
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), recorder.count (ParamsEvent::gestureEnd));
}

TEST_F (KVQ_ThdSliderTest, TypedTextWithoutAFiniteNumberChangesNothing)
{
    auto& k = make (MAKEUP, 2.5f);
    // getDoubleValue() gives 0 for "abc" and for empty text, so a knob that went by the parsed
    // number alone would jump from 2.5 to 0. The text has to be refused, and the box must show 2.5
    // again.
    k.valueFromTextFunction = [] (const juce::String& t) { return t.getDoubleValue(); };
    for (auto* text : { "abc", "nan", "inf", "" })
    {
        k.getValueBox().setText (text, juce::sendNotificationSync);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_FLOAT_EQ (store->getAutomatableValue (MAKEUP), 2.5f) << text;
        EXPECT_EQ (k.getValueBox().getText(), juce::String ("2.5")) << text;
    }
    k.getValueBox().setText ("-3", juce::sendNotificationSync);
    // Nothing has been cleared since make(), so this exact list also shows that the four refused
    // texts opened no gesture and changed no value.
    EXPECT_THAT (recorder.events, ElementsAre (begin (MAKEUP), change (MAKEUP, -3.0f), end (MAKEUP))) << "a typed value is one edit of its own";
}

TEST_F (KVQ_ThdSliderTest, DestroyedMidDragEndsItsGesture)
{
    auto& k = make (THD, 40.0f);
    k.mouseDown (press (k, { 75.0f, 65.0f }));
    k.mouseDrag (dragTo (k, { 75.0f, 65.0f }, { 75.0f, 20.0f }));
    knob.reset();
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 1);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), 1);
}

TEST_F (KVQ_ThdSliderTest, DestroyedMidDragAfterAnAccessibilitySetStillEndsTheDragGesture)
{
    auto& k = make (THD, 40.0f);
    k.mouseDown (press (k, { 75.0f, 65.0f }));
    {
        // What JUCE's accessible value does: a set inside a drag notification of its own.
        const juce::Slider::ScopedDragNotification drag (k);
        k.setValue (20.0, juce::sendNotificationSync);
    }
    // The inner pair has closed, but the mouse is still down, so the drag's own gesture must
    // remain open until the knob goes.
    ASSERT_EQ (store->getGestureCount (THD), 1);

    knob.reset();
    EXPECT_EQ (store->getGestureCount (THD), 0);
    // The store tells its listeners of the outermost pair only.
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 1);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), 1);
}

TEST_F (KVQ_ThdSliderTest, TheKnurlTurnsWithTheValueAndTheHighlightsStay)
{
    auto& k = make (THD, 0.0f);
    const auto low = ImageProbe::paint (150, 130, [&] (juce::Graphics& g) { k.paint (g); });
    store->setAutomatableValue (nullptr, THD, 55.0f);
    const auto high = ImageProbe::paint (150, 130, [&] (juce::Graphics& g) { k.paint (g); });

    const float pi = juce::MathConstants<float>::pi;
    EXPECT_EQ (pixelOnKnob (low, 0.72f, 1.775f * pi), pixelOnKnob (high, 0.72f, 1.775f * pi)) << "highlight";
    EXPECT_GT (pixelOnKnob (low, 0.72f, 1.775f * pi).getBrightness(), 0.3f) << "the highlight is light";
    EXPECT_NE (ImageProbe::firstDifference (low, high), "") << "the knob turned";

    // 59 samples, about 6.1 degrees apart, run around the edge at 0.905 of the radius. Not all
    // need differ, as a turned pattern can land on equal colours; more than 10 is enough.
    int ringDifferences = 0;
    for (int i = 0; i < 59; ++i)
        ringDifferences += pixelOnKnob (low, 0.905f, (float) i * 2.0f * pi / 59.0f + 0.02f) != pixelOnKnob (high, 0.905f, (float) i * 2.0f * pi / 59.0f + 0.02f) ? 1 : 0;
    EXPECT_GT (ringDifferences, 10) << "the knurled edge turned";
    EXPECT_EQ (k.getCaption().getText(), juce::String ("THD"));
    k.setName ({});
    EXPECT_EQ (k.getCaption().getParentComponent(), nullptr);
}
