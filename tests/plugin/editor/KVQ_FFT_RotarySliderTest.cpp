/*
 * Drives the rotary knob with made-up mouse events, calling its handlers directly, and checks its
 * part sizes, scale, labels and value. PlacedKnob sets up one of four knobs with its caption,
 * scale texts, range, reset value and fine factor, adds it to a parent and gives it bounds before
 * the gestures start. Events then go in the order move, down, drag, up, and the value is read
 * straight after, with no message loop in between.
 */
#include "plugin/editor/KVQ_FFT_RotarySlider.h"
#include "plugin/core/KVQqParamsManager.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

namespace
{
using namespace SyntheticMouse;

enum class Knob
{
    resolution,
    speed,
    slope,
    zoom
};

// The four knobs as the analyser settings window sets them up, placed at
// (100, 100) with the given side.
struct PlacedKnob
{
    juce::Component parent;
    // Declared after the parent, so it is destroyed first, while the parent it was added to still
    // exists.
    KVQ_FFT_RotarySlider knob;

    void make (Knob which, int side = 75)
    {
        switch (which)
        {
            case Knob::resolution: knob.setup ("RESOLUTION", { "min", "low", "med", "high", "max" }, { 6.0, 10.0, 1.0 }, 8.0f, 0.1f, false); break;
            case Knob::speed: knob.setup ("SPEED", { "slow", "fast" }, { 0.0, 1.0, 0.01 }, 0.75f, 0.1f, true); break;
            case Knob::slope: knob.setup ("SLOPE", { "-6dB", "-3dB", "0dB", "3dB", "6dB" }, { -6.0, 6.0, 0.1 }, 0.0f, 0.1f, true); break;
            case Knob::zoom: knob.setup ("ZOOM", { "120dB", "90dB", "60dB", "30dB" }, { -120.0, -30.0, 0.1 }, -90.0f, 0.1f, true); break;
        }
        parent.setSize (500, 400);
        knob.addToParent (parent);
        knob.setKnobBounds (100, 100, side, side);
    }

    void press (juce::Point<float> p, juce::ModifierKeys keys = {})
    {
        // The move comes first, as with a real mouse, so the knob has seen the position before the
        // button goes down.
        knob.mouseMove (at (knob, p, keys));
        knob.mouseDown (SyntheticMouse::press (knob, p, keys));
    }

    // A press in the middle and a drag straight up by dy pixels.
    void dragUp (float dy, juce::ModifierKeys keys = {})
    {
        const juce::Point<float> down (37.0f, 60.0f);
        press (down, keys);
        knob.mouseDrag (dragTo (knob, down, down.translated (0.0f, -dy), keys));
        knob.mouseUp (SyntheticMouse::press (knob, down.translated (0.0f, -dy), keys));
    }
};

// The PlacedKnob base gives each test one knob to fill with make; tests that need a second knob,
// or a fresh one per case, build a PlacedKnob of their own.
struct KVQ_FFT_RotarySliderTest : ::testing::Test, PlacedKnob
{};

struct Sizes
{
    int side, ring, cap, line;
};

TEST_F (KVQ_FFT_RotarySliderTest, KnobPartsScaleWithTheSideAndTinyKnobsMakeNoImage)
{
    // The sizes follow from side 75 by scaling and rounding: at side 37 the ring is 10 * 37 / 75 =
    // 4.93, so 5, and the cap is the side less two rings, 37 - 10 = 27.
    for (auto s : { Sizes { 37, 5, 27, 1 }, Sizes { 75, 10, 55, 2 }, Sizes { 150, 20, 110, 4 } })
    {
        KVQ_FFT_RotarySlider k;
        k.setup ("SPEED", { "slow", "fast" }, { 0.0, 1.0, 0.01 }, 0.75f, 0.1f, true);
        // The height is 10 px more than the width, so the bounds check below shows that the extra
        // height is not used.
        k.setKnobBounds (0, 0, s.side, s.side + 10);
        auto& laf = k.getKnobLookAndFeel();
        EXPECT_EQ (laf.ringWidth, (float) s.ring) << "side " << s.side;
        EXPECT_EQ (laf.capDiameter, (float) s.cap) << "side " << s.side;
        EXPECT_EQ (laf.lineWidth, (float) s.line) << "side " << s.side;
        EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (0, 0, s.side, s.side)) << "the knob is square";
        EXPECT_EQ (laf.capImage.getWidth(), s.cap) << "side " << s.side;
        EXPECT_EQ (laf.scaleImage.getWidth(), s.side) << "side " << s.side;
    }

    KVQ_FFT_RotarySlider tiny;
    tiny.setup ("SPEED", { "slow", "fast" }, { 0.0, 1.0, 0.01 }, 0.75f, 0.1f, true);
    tiny.setKnobBounds (0, 0, 2, 2);
    auto& laf = tiny.getKnobLookAndFeel();
    EXPECT_FALSE (laf.capImage.isValid() || laf.shadingImage.isValid() || laf.scaleImage.isValid() || laf.shadowImage.isValid())
        << "a 2 px knob has no cap, so no image";
    juce::Image target (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (target);
    tiny.paintEntireComponent (g, false); // paints nothing, asserts nothing
}

TEST_F (KVQ_FFT_RotarySliderTest, PaintDrawsTheCapAndPointerInsideTheKnob)
{
    make (Knob::speed);
    knob.setValue (0.0);
    juce::Image target (juce::Image::ARGB, 75, 75, true);
    {
        juce::Graphics g (target);
        knob.paintEntireComponent (g, false);
    }
    EXPECT_EQ (target.getPixelAt (0, 0).getAlpha(), 0) << "corner outside the knob";
    EXPECT_GT (target.getPixelAt (37, 50).getBrightness(), 0.5f) << "light cap below the centre";
    // At 0 the pointer points to the lower left, along the start angle.
    EXPECT_LT (target.getPixelAt (26, 48).getBrightness(), 0.2f) << "black pointer";
}

TEST_F (KVQ_FFT_RotarySliderTest, ScaleDotsAndLabelsFollowTheRange)
{
    make (Knob::resolution);
    EXPECT_EQ (knob.getKnobLookAndFeel().dotPaths.size(), 5u);
    EXPECT_EQ (knob.getCaption().getBounds(), juce::Rectangle<int> (80, 65, 115, 20)) << "ten characters: the wide box";
    // Label values are spread evenly over the range: five labels from 6 to 10 are 1 apart, so
    // label 2 stands for 8.
    EXPECT_EQ (knob.getScaleLabel (2).getValue(), 8.0);
    EXPECT_EQ (knob.getScaleLabel (0).getBounds().withZeroOrigin(), juce::Rectangle<int> (40, 18));
    EXPECT_EQ (knob.getScaleLabel (0).getJustificationType(), juce::Justification (juce::Justification::centredRight));
    EXPECT_EQ (knob.getScaleLabel (4).getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_FALSE (knob.getValueLabel().isShowing()) << "RESOLUTION has no value label";

    // Only interval 1 knobs leave out the 39 small dots: the image at the
    // fifth small dot's place shows which.
    const float angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * 5.0f / 40.0f);
    // The angle works out as 1.4375 pi, which puts the dot at pixel (4, 44), midway between the
    // first two of RESOLUTION's five large dots.
    const juce::Point<int> smallDot ((int) (37.5f + 33.5f * std::sin (angle)), (int) (37.5f - 33.5f * std::cos (angle)));
    EXPECT_EQ (knob.getKnobLookAndFeel().scaleImage.getPixelAt (smallDot.x, smallDot.y).getAlpha(), 0)
        << "no small dot on RESOLUTION";

    PlacedKnob other;
    other.make (Knob::zoom);
    EXPECT_GT (other.knob.getKnobLookAndFeel().scaleImage.getPixelAt (smallDot.x, smallDot.y).getAlpha(), 0)
        << "ZOOM's small dot";
    EXPECT_EQ (other.knob.getCaption().getBounds(), juce::Rectangle<int> (100, 65, 75, 20)) << "short caption: the knob's width";
    EXPECT_EQ (other.knob.getValueLabel().getBounds(), juce::Rectangle<int> (90, 175, 93, 24));

    // Distance of each label centre from the knob centre, in radii (the
    // centres are truncated to whole pixels).
    const auto radii = [] (KVQ_FFT_RotarySlider& k, int i) {
        return k.getScaleLabel (i).getBounds().toFloat().getCentre().getDistanceFrom ({ 137.5f, 137.5f }) / 37.5f;
    };
    EXPECT_NEAR (radii (other.knob, 0), 1.3f, 0.05f);
    EXPECT_NEAR (radii (other.knob, 1), 1.25f, 0.05f);
    EXPECT_NEAR (radii (other.knob, 2), 1.25f, 0.05f);
    EXPECT_NEAR (radii (other.knob, 3), 1.3f, 0.05f);
    EXPECT_NEAR (radii (knob, 2), 1.15f, 0.03f) << "the middle one of five";
}

TEST_F (KVQ_FFT_RotarySliderTest, ResetPressSetsTheResetValueAndIgnoresItsDrag)
{
    make (Knob::speed);
    knob.setValue (0.2);
    // Taken as a normal drag, 100 px would add 100 / 250 = 0.4 and end at the top, 1.0, so 0.75
    // shows that the drag was ignored.
    dragUp (100.0f, ctrl);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.75) << "Ctrl press resets, the drag in that press does nothing";

    knob.setValue (0.2);
    press ({ 37.0f, 60.0f }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.2) << "Ctrl+Shift does not match the reset mask";

    PlacedKnob zoom;
    zoom.make (Knob::zoom);
    zoom.knob.setValue (-50.0);
    zoom.press ({ 37.0f, 60.0f }, ctrl);
    EXPECT_DOUBLE_EQ (zoom.knob.getValue(), -90.0);
}

TEST_F (KVQ_FFT_RotarySliderTest, ScaleDotAndScaleLabelSelectTheirExactValue)
{
    make (Knob::slope);
    knob.setValue (2.0);
    // Dot 1 of five lies at 1.25 pi + 1.5 pi / 4 = 1.625 pi and 33.5 px from the centre, which
    // gives (6.55, 24.68). Its value is -6 + 12 / 4 = -3.
    press ({ 6.55f, 24.68f });
    EXPECT_EQ (knob.getHoveredDot(), 1);
    EXPECT_EQ (knob.getValue(), -3.0) << "the second dot, exactly";
    knob.mouseDrag (dragTo (knob, { 6.55f, 24.68f }, { 6.55f, 0.0f }));
    EXPECT_EQ (knob.getValue(), -3.0) << "no drag in a dot press";
    knob.mouseUp (SyntheticMouse::press (knob, { 6.55f, 0.0f }));

    knob.setValue (2.0);
    auto& label = knob.getScaleLabel (1);
    EXPECT_EQ (label.getText(), "-3dB");
    label.mouseDown (SyntheticMouse::press (label, { 5.0f, 5.0f }));
    EXPECT_EQ (knob.getValue(), -3.0) << "a click on \"-3dB\"";

    EXPECT_FALSE (knob.hitTest (2, 2)) << "corner of the square, outside the circle";
    EXPECT_TRUE (knob.hitTest (37, 37));
}

struct DragCase
{
    const char* name;
    float dy;
    bool fine;
    double expected;
};

TEST_F (KVQ_FFT_RotarySliderTest, DragOf250PixelsCoversTheRangeAndShiftSlowsIt)
{
    // The value moves by dy / 250 of the range, times 0.1 with Shift, and is then held to 0..1:
    // 400 px up would give 1.6 and ends at 1.0, and 50 px down would give -0.2 and ends at 0.0.
    for (auto c : { DragCase { "250 px up", 250.0f, false, 1.0 }, DragCase { "250 px up, Shift", 250.0f, true, 0.1 },
                    DragCase { "125 px up", 125.0f, false, 0.5 }, DragCase { "past the top", 400.0f, false, 1.0 },
                    DragCase { "down from 0", -50.0f, false, 0.0 } })
    {
        PlacedKnob f;
        f.make (Knob::speed);
        f.knob.setValue (0.0);
        f.dragUp (c.dy, c.fine ? shift : none);
        EXPECT_NEAR (f.knob.getValue(), c.expected, 1.0e-9) << c.name;
    }
}

TEST_F (KVQ_FFT_RotarySliderTest, ShiftPressedMidDragContinuesFromTheCurrentValue)
{
    make (Knob::speed);
    knob.setValue (0.0);
    const juce::Point<float> down (37.0f, 300.0f);
    press (down);
    knob.mouseDrag (dragTo (knob, down, down.translated (0.0f, -125.0f)));
    EXPECT_NEAR (knob.getValue(), 0.5, 1.0e-9);
    // The change of keys must restart the drag from the value reached. Counting the whole 250 px
    // at a tenth would make the knob jump back from 0.5 to 0.1, while 0.5 + 0.1 * 125 / 250 gives
    // 0.55.
    knob.modifierKeysChanged (shift);
    knob.mouseDrag (dragTo (knob, down, down.translated (0.0f, -250.0f), shift));
    EXPECT_NEAR (knob.getValue(), 0.55, 1.0e-9) << "125 px more at a tenth of the speed";
}

struct WheelCase
{
    const char* name;
    Knob knob;
    double from;
    float dy;
    juce::ModifierKeys keys;
    double expected;
};

TEST_F (KVQ_FFT_RotarySliderTest, WheelMovesAtLeastOneIntervalAndIgnoresHeldButtons)
{
    // A wheel step of 0.2 moves SPEED by 0.03, which is 3% of its range. With Shift a tenth of
    // that is 0.003, less than the interval of 0.01, so one whole interval is taken and 0.76
    // results. On RESOLUTION 3% of 4 is 0.12, and the step becomes 1.
    const WheelCase cases[] = {
        { "SPEED up", Knob::speed, 0.75, 0.2f, none, 0.78 },
        { "SPEED up, Shift", Knob::speed, 0.75, 0.2f, shift, 0.76 },
        { "SPEED down", Knob::speed, 0.75, -0.2f, none, 0.72 },
        { "SPEED at the top", Knob::speed, 1.0, 0.2f, none, 1.0 },
        { "RESOLUTION", Knob::resolution, 8.0, 0.2f, none, 9.0 },
        { "button held", Knob::speed, 0.75, 0.2f, withButton (none), 0.75 },
    };

    juce::int64 t = 1;
    for (auto& c : cases)
    {
        PlacedKnob f;
        f.make (c.knob);
        f.knob.setValue (c.from);
        // The event gets a time stamp of its own, since a repeated stamp counts as the same event,
        // as the end of this test shows.
        f.knob.mouseWheelMove (SyntheticMouse::at (f.knob, { 37.0f, 37.0f }, c.keys, ++t), wheel (c.dy));
        EXPECT_NEAR (f.knob.getValue(), c.expected, 1.0e-9) << c.name;
    }

    make (Knob::speed);
    knob.setValue (0.5);
    knob.mouseWheelMove (SyntheticMouse::at (knob, { 37.0f, 37.0f }, none, 77), wheel (0.2f));
    knob.mouseWheelMove (SyntheticMouse::at (knob, { 37.0f, 37.0f }, none, 77), wheel (0.2f));
    EXPECT_NEAR (knob.getValue(), 0.53, 1.0e-9) << "a second event with the same time stamp is the same event";
}

TEST_F (KVQ_FFT_RotarySliderTest, ValueLabelShowsWhileHoveredAndTakesTypedText)
{
    make (Knob::slope);
    knob.setValue (1.0);
    auto& label = knob.getValueLabel();
    EXPECT_FALSE (label.isVisible());
    knob.mouseEnter (at (knob, { 37.0f, 37.0f }));
    EXPECT_TRUE (label.isVisible());
    knob.mouseExit (at (knob, { 37.0f, 37.0f }));
    EXPECT_FALSE (label.isVisible());

    // The synchronous notification runs the label's handler before setText returns, so the new
    // value can be read on the next line.
    label.setText ("2.5", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (knob.getValue(), 2.5);
    EXPECT_EQ (label.getText(), "2.5") << "formatted by the knob's text function (none set here)";

    // NaN compares false with both ends of the range, so holding the value to the range would not
    // keep it out; it has to be refused as such.
    label.setText ("nan", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (knob.getValue(), 2.5) << "a typed NaN is no value";
    EXPECT_EQ (label.getText(), "2.5") << "the text goes back to the value";
}
}
