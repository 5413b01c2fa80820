/*
 * Exercises KVQq_Encoder knobs bound to several parameters: caption and layout in the parent, the
 * pictograms for the range ends, quantised and continuous stepping, and dragging past the end.
 * bind() stores a value, attaches a knob, lays it out and clears the recorder, so later events
 * come from the test. Several knobs can live at once on the one parent, look-and-feel and store.
 * Wheel tests count notches instead of relying on a fixed distance per notch.
 */
#include "plugin/editor/KVQq_Encoder.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/ParameterBands.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>

using namespace SyntheticMouse;
using namespace ParamsEvents;
using juce::Point;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
struct KVQq_EncoderTest : LoggingStoreFixture
{
    KVQq_LAF laf;
    juce::Component parent;
    std::vector<std::unique_ptr<KVQq_Encoder>> encoders;
    juce::int64 wheelTime = 1;

    // The default bounds give a 234 pixel knob. References returned earlier stay valid when more
    // knobs are bound, because the vector moves the unique_ptrs and not the encoders.
    KVQq_Encoder& bind (int index, float value, juce::Rectangle<int> bounds = { 170, 17, 234, 234 })
    {
        store->setAutomatableValue (nullptr, index, value);
        auto& e = *encoders.emplace_back (std::make_unique<KVQq_Encoder>());
        e.setLookAndFeel (&laf);
        e.attach (store.get(), index);
        e.addToParent (parent, true);
        parent.setBounds (0, 0, 2664, 394);
        e.setBounds (bounds);
        recorder.events.clear();
        return e;
    }

    // JUCE sliders ignore a wheel event that has the same time as the one before, so each notch
    // gets a new time; otherwise repeated notches would count once.
    void notch (KVQq_Encoder& e, float dy)
    {
        e.mouseWheelMove (at (e, { 117.0f, 117.0f }, {}, ++wheelTime), wheel (dy));
    }

    // The knobs are attached to the store, so they are destroyed before the base fixture tears
    // down.
    void TearDown() override
    {
        encoders.clear();
        LoggingStoreFixture::TearDown();
    }

    float value (int index) const { return store->getAutomatableValue (index); }
};
}

TEST_F (KVQq_EncoderTest, CaptionsHaveOneWordPerLine)
{
    EXPECT_EQ (bind (HI_BOOST_CURVE, 5.0f).getCaption().getLines(), juce::StringArray ("HI", "BOOST", "CURVE"));
    EXPECT_EQ (bind (GAIN, 0.0f).getCaption().getLines(), juce::StringArray ("GAIN"));
}

TEST_F (KVQq_EncoderTest, LayoutOfCaptionValueBoxAndPictogramsInTheParent)
{
    auto& loBoost = bind (LO_BOOST, 0.0f);
    // All these bounds are in the parent's coordinates. At this size a caption takes 20 pixels a
    // line: 40 for LO BOOST, 60 for HI BOOST CURVE.
    EXPECT_EQ (loBoost.getCaption().getBounds(), juce::Rectangle<int> (91, 118, 95, 40));
    EXPECT_EQ (loBoost.getValueBox().getBounds(), juce::Rectangle<int> (228, 221, 117, 40));
    // Pictograms belong to the curve knob; other knobs return null, so callers have to check.
    EXPECT_EQ (loBoost.getNarrowPictogram(), nullptr);

    auto& curve = bind (HI_BOOST_CURVE, 5.0f, { 830, 127, 234, 234 });
    ASSERT_NE (curve.getNarrowPictogram(), nullptr);
    // The knob spans x 830 to 1064. The narrow pictogram starts 10 pixels left of it and the wide
    // one ends 8 pixels right of it, at 1072.
    EXPECT_EQ (curve.getNarrowPictogram()->getBounds(), juce::Rectangle<int> (820, 332, 60, 34));
    EXPECT_EQ (curve.getWidePictogram()->getBounds(), juce::Rectangle<int> (1012, 332, 60, 34));
    EXPECT_EQ (curve.getCaption().getHeight(), 60) << "three line heights";
    EXPECT_EQ (curve.getWidePictogram()->getImage().getWidth(), 60);

    // Half the knob size halves the box: 117 by 40 becomes 58 by 20.
    auto& gain = bind (GAIN, 0.0f, { 0, 0, 117, 117 });
    EXPECT_EQ (gain.getValueBox().getBounds(), juce::Rectangle<int> (30, 102, 58, 20)) << "58.5 rounds to 58";
}

TEST_F (KVQq_EncoderTest, PictogramsSetTheEndsEachClickInAGestureOfItsOwn)
{
    auto& curve = bind (HI_BOOST_CURVE, 5.0f, { 830, 127, 234, 234 });
    // The mouse down alone does the work and closes its gesture; no mouse up is sent.
    curve.getWidePictogram()->mouseDown (press (*curve.getWidePictogram(), {}));
    curve.getNarrowPictogram()->mouseDown (press (*curve.getNarrowPictogram(), {}));
    EXPECT_THAT (recorder.events, ElementsAre (begin (HI_BOOST_CURVE), change (HI_BOOST_CURVE, 10.0f), end (HI_BOOST_CURVE),
                                               begin (HI_BOOST_CURVE), change (HI_BOOST_CURVE, 0.0f), end (HI_BOOST_CURVE)));
    EXPECT_EQ (curve.getValueBox().getText(), curve.getTextFromValue (0.0)) << "the knob shows the click's value";
}

TEST_F (KVQq_EncoderTest, TurningQuantiseOnWritesTheSnappedValues)
{
    auto& loBoost = bind (LO_BOOST, 0.5f);
    auto& gain = bind (GAIN, 2.6f);
    auto& hiCut = bind (HI_CUT, 0.3f);
    recorder.events.clear();

    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    EXPECT_TRUE (loBoost.isQuantised());
    EXPECT_FLOAT_EQ (value (LO_BOOST), (float) loBoost.getValue());
    EXPECT_FLOAT_EQ (value (GAIN), 3.0f);
    EXPECT_FLOAT_EQ (value (HI_CUT), (float) hiCut.getValue());
    EXPECT_NE (value (LO_BOOST), 0.5f) << "snapped to a detent";
    EXPECT_FLOAT_EQ (gain.getWheelFactor(), 0.35f);
    // How many knobs write depends on which values were off a detent, so the test compares
    // gestures with changes instead of naming a number.
    const auto writes = recorder.count (ParamsEvent::change);
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), writes) << "each write in its own gesture";

    recorder.events.clear();
    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, false);
    // A snapped value stays where it is; the value from before the snap does not come back.
    EXPECT_THAT (recorder.events, IsEmpty()) << "turning it off moves nothing";
    EXPECT_FLOAT_EQ (gain.getWheelFactor(), 0.75f);

    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    store->setAutomatableValue (nullptr, GAIN, 2.6f);
    recorder.events.clear();
    bind (GAIN, 2.6f);
    EXPECT_THAT (recorder.events, IsEmpty()) << "opening with quantise on writes nothing";
}

// The arrow keys step the range the knob has now: bound while QUANTIZE KNOBS
// was on, the knob turns continuous again when it goes off.
TEST_F (KVQq_EncoderTest, ArrowKeysStepTheRangeAsItIsNowAfterQuantiseWentOff)
{
    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    auto& knob = bind (LO_BOOST, 3.0f);
    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, false);

    // Each case starts at 3.5. A plain arrow moves 1.0, a tenth of the 0 to 10 range, and shift
    // makes it 0.1. Steps tied to the detents from binding time would miss these results.
    struct Case
    {
        juce::KeyPress key;
        float from, expected;
    };
    const Case cases[] {
        { juce::KeyPress (juce::KeyPress::upKey), 3.5f, 4.5f },
        { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), 3.5f, 3.6f },
        { juce::KeyPress (juce::KeyPress::downKey), 3.5f, 2.5f },
    };
    for (auto& c : cases)
    {
        // The start is written anew for each case, so no case depends on the result of the one
        // before.
        store->setAutomatableValue (nullptr, LO_BOOST, c.from);
        ASSERT_TRUE (knob.keyPressed (c.key));
        EXPECT_NEAR (value (LO_BOOST), c.expected, 1.0e-4) << c.key.getTextDescription() << " from " << c.from;
    }
}

TEST_F (KVQq_EncoderTest, QuantisedWheelAddsUpToTheNextDetentAndRestartsAtTheEnds)
{
    store->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    auto& gain = bind (GAIN, 0.0f);

    int notches = 0;
    // The limit of 50 ends the loop if the value never moves; the checks below then fail instead
    // of hanging.
    while (value (GAIN) == 0.0f && notches < 50)
    {
        notch (gain, 0.05f);
        ++notches;
    }
    EXPECT_GT (notches, 1) << "a small movement alone does not reach the next detent";
    EXPECT_FLOAT_EQ (value (GAIN), 1.0f);

    // Returns how many downward notches leave the start value, after upFirst upward ones. Those
    // must not reach a detent themselves: the second loop would then end at once with 0 and the
    // check on start - 1 would fail.
    const auto notchesDownFrom = [&] (float start, int upFirst) {
        store->setAutomatableValue (nullptr, GAIN, start);
        for (int i = 0; i < upFirst; ++i)
            notch (gain, 0.05f);
        int n = 0;
        while (value (GAIN) == start && n < 50)
        {
            notch (gain, -0.05f);
            ++n;
        }
        EXPECT_FLOAT_EQ (value (GAIN), start - 1.0f);
        return n;
    };
    const int fresh = notchesDownFrom (5.0f, 0);
    // GAIN ends at +8, so the ten upward notches cannot move it. If their sum were kept, the way
    // down would take more notches than from a fresh start.
    EXPECT_EQ (notchesDownFrom (8.0f, 10), fresh) << "ten notches against the top are not owed back";
    EXPECT_EQ (notchesDownFrom (5.0f, 2), fresh) << "turning round restarts the sum";
}

TEST_F (KVQq_EncoderTest, ContinuousWheelStepsInsideOneGesture)
{
    auto& loBoost = bind (LO_BOOST, 5.0f);
    notch (loBoost, 1.0f);
    // Stops the test here if nothing was recorded, since front() and back() need a non-empty list.
    ASSERT_EQ (recorder.events.size(), 3u);
    EXPECT_EQ (recorder.events.front(), begin (LO_BOOST));
    EXPECT_EQ (recorder.events.back(), end (LO_BOOST));
    EXPECT_GT (value (LO_BOOST), 5.0f);
}

// The drag goes up 50 pixels from the maximum and then back 10. The pointer is still 40 pixels
// above the press point, yet the value must fall at once and not wait until the overshoot is
// undone.
TEST_F (KVQq_EncoderTest, TheFaceTurnsPastTheEndWhileTheValueWaits)
{
    auto& e = bind (LO_BOOST, 10.0f, { 0, 0, 117, 117 });
    const Point<float> down { 58.0f, 300.0f };
    e.mouseDown (press (e, down));
    const auto before = laf.getGripAngle (e.getGripSlot());
    e.mouseDrag (dragTo (e, down, { 58.0f, 250.0f }));
    EXPECT_FLOAT_EQ (value (LO_BOOST), 10.0f);
    EXPECT_NE (laf.getGripAngle (e.getGripSlot()), before);
    e.mouseDrag (dragTo (e, down, { 58.0f, 260.0f }));
    EXPECT_LT (value (LO_BOOST), 10.0f) << "turning back moves the value at once";
    e.mouseUp (press (e, { 58.0f, 260.0f }));
}

TEST_F (KVQq_EncoderTest, CaptionDoubleClickOpensTheEditorAndTheNextExitKeepsIt)
{
    auto& e = bind (LO_BOOST, 5.0f);
    auto& caption = e.getCaption();
    caption.mouseEnter (at (caption, { 5.0f, 5.0f }));
    caption.mouseDoubleClick (press (caption, { 5.0f, 5.0f }));
    ASSERT_TRUE (e.getValueBox().isBeingEdited());
    caption.mouseExit (at (caption, { -50.0f, 5.0f }));
    EXPECT_TRUE (e.getValueBox().isVisible());
    EXPECT_TRUE (e.getValueBox().isBeingEdited());
    // Entering wrote the one highlight. Had the exit been passed on after the editor opened, a
    // second write would be in the list.
    EXPECT_THAT (log->written (MOUSE_OVER_PARAM), ElementsAre (highlightBitForParameter (LO_BOOST))) << "the exit was not passed on";
}
