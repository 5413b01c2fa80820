/*
 * Turns wheel movement and typed text into value changes for a settings knob and keeps the value
 * label in step with them. A notified change comes back through valueChanged, which rewrites the
 * label; showValue sets the value silently and so rewrites the label itself. The drag anchor is
 * kept here for the knob types, which handle the presses, and is moved when a modifier that
 * matters to the drag goes down or up.
 */
#include "plugin/editor/KVQ_FFT_Slider.h"
#include "library/widgets/VtTypedNumber.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

KVQ_FFT_Slider::KVQ_FFT_Slider()
    : valueLabel ({}, {})
{
    setSliderStyle (Slider::RotaryVerticalDrag);
    setTextBoxStyle (Slider::NoTextBox, false, 0, 0);

    valueLabel.setFont (UiFonts::regular().withHeight (12.0f));
    valueLabel.setColour (Label::backgroundColourId, Colour (0xfff5f5dc));
    valueLabel.setColour (Label::outlineColourId, Colour (0xff000000));
    valueLabel.setColour (Label::outlineWhenEditingColourId, Colour (0xff000000));
    valueLabel.setColour (Label::textColourId, valueLabelTextColour);
    valueLabel.setColour (TextEditor::backgroundColourId, Colour (0xfff5f5dc));
    valueLabel.setColour (TextEditor::highlightColourId, Colour (0xff000000));
    valueLabel.setColour (Label::textWhenEditingColourId, valueLabelTextColour);
    valueLabel.setColour (TextEditor::highlightedTextColourId, Colour (0xfff5f5dc));
    valueLabel.setJustificationType (Justification::centredBottom);
    valueLabel.setAlwaysOnTop (true);
    valueLabel.addListener (this);
    valueLabel.setOpaque (true);

    caption.setFont (UiFonts::regular().withHeight (17.0f));
    caption.setColour (Label::textColourId, UiPalette::captionGrey());
    caption.setJustificationType (Justification::centred);

    // The sweep is 270 degrees clockwise, from 225 to 495, so the middle of the travel, at 360,
    // points straight up.
    setRotaryParameters (MathConstants<float>::pi * 1.25f, MathConstants<float>::pi * 2.75f, true);
}

KVQ_FFT_Slider::~KVQ_FFT_Slider()
{
    valueLabel.removeListener (this);
}

bool KVQ_FFT_Slider::matches (const ModifierKeys& keys, int mask) noexcept
{
    return (keys.getRawFlags() & ~ModifierKeys::allMouseButtonModifiers) == mask;
}

void KVQ_FFT_Slider::addToParent (Component& parent)
{
    parent.addAndMakeVisible (caption);
    for (auto* label : scaleLabels)
        parent.addAndMakeVisible (label);
    parent.addAndMakeVisible (this);
    if (showValueLabel)
        parent.addChildComponent (valueLabel);
}

void KVQ_FFT_Slider::mouseEnter (const MouseEvent&)
{
    if (showValueLabel)
        valueLabel.setVisible (true);
}

void KVQ_FFT_Slider::mouseExit (const MouseEvent&)
{
    if (showValueLabel)
        valueLabel.setVisible (false);
}

// Presses are handled by the knob types; juce::Slider's own press would start
// its drag mode.
void KVQ_FFT_Slider::mouseDown (const MouseEvent&) {}

void KVQ_FFT_Slider::mouseDoubleClick (const MouseEvent&)
{
    if (! showValueLabel)
        return;

    valueLabel.setVisible (true);
    valueLabel.showEditor();
    if (auto* editor = valueLabel.getCurrentTextEditor())
        editor->setJustification (Justification::centred);
}

void KVQ_FFT_Slider::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    // A repeat with the same event time is dropped: an accepted event moves at least one interval,
    // so the repeat would add another.
    if (lastWheelTime.has_value() && e.eventTime == *lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    if (e.mods.isAnyMouseButtonDown())
        return;

    const double v = getValue();
    float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;

    // On a linear range of 0 to 100 with interval 1, a delta of 0.02 at 50 asks for 50.3; that
    // step of 0.3 is raised to 1 and the knob goes to 51. At an end of the range the clamp leaves
    // no difference and nothing is set.
    const double p = jlimit (0.0, 1.0, valueToProportionOfLength (v) + 0.15 * delta);
    double diff = proportionOfLengthToValue (p) - v;
    // Scaled before the one-interval minimum applies, so a fine step still moves the knob.
    if (matches (e.mods, fineModifiers))
        diff *= fineFactor;

    if (diff != 0.0)
        setValue (v + (diff > 0.0 ? 1.0 : -1.0) * jmax (std::abs (diff), getInterval()), sendNotification);
}

// Starts measuring again from here, so that travel made before a change of modifiers is not
// counted at the new rate.
void KVQ_FFT_Slider::reAnchor()
{
    anchorY = lastDragY;
    anchorValue = (float) getValue();
}

void KVQ_FFT_Slider::modifierKeysChanged (const ModifierKeys& keys)
{
    const bool fine = matches (keys, fineModifiers);
    if (fine != fineHeld)
    {
        reAnchor();
        fineHeld = fine;
    }

    const bool alt = keys.isAltDown();
    if (alt != altHeld)
    {
        reAnchor();
        altHeld = alt;
    }
}

void KVQ_FFT_Slider::refreshValueLabel()
{
    if (showValueLabel)
        valueLabel.setText (getTextFromValue (getValue()), dontSendNotification);
}

void KVQ_FFT_Slider::showValue (double newValue)
{
    setValue (newValue, dontSendNotification);
    refreshValueLabel();
}

void KVQ_FFT_Slider::valueChanged()
{
    valueChangeSeen = true;
    refreshValueLabel();
}

void KVQ_FFT_Slider::labelTextChanged (Label* label)
{
    // Even with an async notification setValue calls valueChanged at once; just the listeners hear
    // later. The flag therefore tells whether the label was rewritten. A refused text, or one
    // equal to the present value, leaves it false, and the label is then restored from the knob.
    valueChangeSeen = false;
    const auto text = label->getText();
    const double typed = VtTypedNumber::read (text, valueFromTextFunction);

    if (! VtTypedNumber::isRefused (typed))
        setValue (typed, sendNotificationAsync);

    if (! valueChangeSeen)
    {
        valueChangeSeen = true;
        refreshValueLabel();
    }
}

void KVQ_FFT_Slider::editorHidden (Label*, TextEditor&)
{
    // Editing can end with the mouse already off the knob, when no further mouseExit will come to
    // hide the label.
    if (showValueLabel && ! isMouseOver())
        valueLabel.setVisible (false);
}
