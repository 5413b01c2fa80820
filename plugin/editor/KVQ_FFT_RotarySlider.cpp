/*
 * Implements a rotary knob whose caption, scale texts and value label are laid out around it in
 * the same coordinate space. setup defines the range and creates the scale labels, and
 * setKnobBounds then places everything from one size. For the mouse, mouseMove records which scale
 * dot is under the pointer, mouseDown uses that to choose between reset, dot value and drag, and
 * mouseDrag works from the anchor stored by mouseDown. Values pass through a custom snapping
 * function on their way into the slider.
 */
#include "plugin/editor/KVQ_FFT_RotarySlider.h"
#include "library/widgets/VtFontHeight.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
/** Snaps to the interval by dividing by its inverse, so that decimal steps
    land on the nearest double to the decimal (-3.0, not -2.9999999999999996). */
double snapToDecimalStep (double start, double end, double v, double interval)
{
    if (interval > 0.0)
    {
        const double steps = 1.0 / interval;
        // When the inverse of the interval is a whole number, multiples are counted from zero: at
        // 0.1, -2.96 becomes round(-29.6) / 10 = -3.0. Other intervals, such as 0.3, count their
        // steps from start.
        v = std::abs (steps - std::round (steps)) < 1.0e-9
                ? std::round (v * std::round (steps)) / std::round (steps)
                : start + interval * std::floor ((v - start) / interval + 0.5);
    }
    // Rounding can step past an end of the range, so the limit comes last. With an interval of 0
    // this is the only correction.
    return jlimit (start, end, v);
}
}

KVQ_FFT_RotarySlider::KVQ_FFT_RotarySlider()
{
    setLookAndFeel (&knobLookAndFeel);
}

KVQ_FFT_RotarySlider::~KVQ_FFT_RotarySlider()
{
    // The look-and-feel is a member and is destroyed before the Component base, so the base must
    // let go of it here.
    setLookAndFeel (nullptr);
}

void KVQ_FFT_RotarySlider::setup (const String& captionText, const StringArray& scaleTexts,
                                  const NormalisableRange<double>& range, const float& reset,
                                  const float& fine, const bool& withValueLabel)
{
    caption.setText (captionText, dontSendNotification);
    showValueLabel = withValueLabel;
    fineFactor = fine;

    NormalisableRange<double> snapped (
        range.start, range.end,
        [] (double start, double end, double p) { return start + p * (end - start); },
        [] (double start, double end, double v) { return end > start ? (v - start) / (end - start) : 0.0; },
        [interval = range.interval] (double start, double end, double v) {
            return snapToDecimalStep (start, end, v, interval);
        });
    // The constructor taking functions leaves interval at 0. Slider reads this field to work out
    // its decimal places, while the snapping uses the captured copy.
    snapped.interval = range.interval;
    setNormalisableRange (snapped);
    resetValue = reset;

    const int n = scaleTexts.size();
    const float start = (float) range.start, end = (float) range.end;
    for (int i = 0; i < n; ++i)
    {
        auto* label = scaleLabels.add (new KVQ_FFT_SliderValueLabel());
        // Five texts over 6 to 10 get the values 6, 7, 8, 9 and 10. These are also the values a
        // press on the matching dot sets. jmax avoids a division by zero for a single text.
        label->setValue (start + (float) i * (end - start) / (float) jmax (1, n - 1));
        label->setText (scaleTexts[i], dontSendNotification);
    }
    refreshValueLabel();
}

void KVQ_FFT_RotarySlider::setKnobBounds (const int& x, const int& y, const int& w, const int& h)
{
    const int side = jmin (w, h);
    setBounds (x, y, side, side);
    knobLookAndFeel.setKnobSize (w, h, *this);

    // l is the scale relative to a knob 75 pixels wide; the distances and font heights below are
    // given for that size.
    const float l = (float) side / 75.0f;
    const int captionY = roundToInt ((float) y - 35.0f * l), captionH = roundToInt (20.0f * l);
    // Longer captions such as RESOLUTION get 20 units more on both sides, 115 instead of 75 at
    // scale 1.
    if (caption.getText().length() <= 5)
        caption.setBounds (x, captionY, w, captionH);
    else
        caption.setBounds (roundToInt ((float) x - 20.0f * l), captionY, roundToInt ((float) w + 40.0f * l), captionH);
    caption.setFont (withLayoutHeight (UiFonts::regular(), 17.0f * l));

    const auto params = getRotaryParameters();
    const float start = params.startAngleRadians, sweep = params.endAngleRadians - params.startAngleRadians;
    const float r = (float) w * 0.5f, cx = (float) x + (float) w * 0.5f, cy = (float) y + (float) w * 0.5f;
    const int n = scaleLabels.size();
    const int bw = roundToInt (40.0f * l), bh = roundToInt (18.0f * l);

    for (int i = 0; i < n; ++i)
    {
        auto* label = scaleLabels.getUnchecked (i);
        const bool outer = i == 0 || i == n - 1;
        // The labels sit outside the circle, further out towards the ends of the scale. Five
        // labels use 1.3, 1.25, 1.15, 1.25 and 1.3 times the radius; three use 1.3, 1.15 and 1.3.
        const float m = outer ? 1.3f : (n >= 4 && (i == 1 || i == n - 2)) ? 1.25f
                                                                          : 1.15f;
        const float angle = start + (n > 1 ? (float) i / (float) (n - 1) : 0.0f) * sweep;
        // The angle is measured clockwise from the top, hence sine for x and negative cosine for
        // y.
        const int px = (int) (cx + m * r * std::sin (angle));
        const int py = (int) (cy - m * r * std::cos (angle));

        label->setFont (withLayoutHeight (UiFonts::regular(), 11.0f * l));
        label->setColour (Label::textColourId, scaleLabelColour);
        label->setJustificationType (i == 0       ? Justification::centredRight
                                     : i == n - 1 ? Justification::centredLeft
                                                  : Justification::centred);
        label->setOwner (this);
        label->setBounds (px - bw / 2, py - bh / 2, bw, bh);
    }

    if (showValueLabel)
    {
        valueLabel.setFont (withLayoutHeight (UiFonts::regular(), 17.0f * l));
        valueLabel.setBounds ((int) ((float) x - ((float) w * 1.25f - (float) w) * 0.5f), y + h,
                              (int) ((float) w * 1.25f), roundToInt (24.0f * l));
    }
}

void KVQ_FFT_RotarySlider::setTransformForAll (const AffineTransform& t)
{
    // The caption and labels are not positioned relative to the knob, so its transform does not
    // reach them and they need their own.
    setTransform (t);
    caption.setTransform (t);
    for (auto* label : scaleLabels)
        label->setTransform (t);
    if (showValueLabel)
        valueLabel.setTransform (t);
}

void KVQ_FFT_RotarySlider::mouseMove (const MouseEvent& e)
{
    // Cleared first, so that leaving a dot makes the next press start a drag again.
    hoveredDot = -1;
    const auto& dots = knobLookAndFeel.dotPaths;
    for (size_t i = 0; i < dots.size(); ++i)
    {
        if (dots[i].contains (e.position, 1.0f))
        {
            hoveredDot = (int) i;
            break;
        }
    }
}

void KVQ_FFT_RotarySlider::mouseDown (const MouseEvent& e)
{
    if (matches (e.mods, resetModifiers))
    {
        // Without this flag the drag events after a reset or dot press would at once replace the
        // value just set. mouseUp clears it.
        dragSuppressed = true;
        setValue (resetValue, sendNotificationAsync);
    }
    else if (hoveredDot >= 0 && hoveredDot < scaleLabels.size())
    {
        dragSuppressed = true;
        setValue (scaleLabels.getUnchecked (hoveredDot)->getValue(), sendNotification);
    }
    else
    {
        anchorY = lastDragY = (float) e.getPosition().y;
        anchorValue = (float) getValue();
    }

    if (showValueLabel && ! valueLabel.isVisible())
        valueLabel.setVisible (true);
    fineHeld = matches (e.mods, fineModifiers);
    altHeld = e.mods.isAltDown();
}

void KVQ_FFT_RotarySlider::mouseDrag (const MouseEvent& e)
{
    if (dragSuppressed)
        return;

    lastDragY = e.position.y;
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    // Moving up raises the value and 250 pixels cover the full range. The distance counts from the
    // press, not from the last event, so snapping errors do not add up. On a 6 to 10 knob at 8, 50
    // pixels up gives 0.5 + 0.2 = 0.7, so 8.8, which snaps to 9.
    double step = (anchorY - e.position.y) * 0.004;
    if (matches (e.mods, fineModifiers))
        step *= fineFactor;

    const double p = jlimit (0.0, 1.0, valueToProportionOfLength (anchorValue) + step);
    setValue (jlimit (getMinimum(), getMaximum(), proportionOfLengthToValue (p)), sendNotificationSync);
}

void KVQ_FFT_RotarySlider::mouseUp (const MouseEvent&)
{
    dragSuppressed = false;
}

bool KVQ_FFT_RotarySlider::hitTest (int x, int y)
{
    const int half = getWidth() / 2;
    const float dx = (float) (x - half), dy = (float) (y - getHeight() / 2);
    // Points in the corners of the square bounds are not hits, so clicks there go to whatever lies
    // behind the knob.
    return std::sqrt (dx * dx + dy * dy) < (float) getWidth() * 0.5f;
}
