/*
 * Binds a rotary knob and its separate value box to one parameter of the store. Drags, wheel
 * notches, keys and typed text change the slider's value, and onValueChange passes that on to the
 * store while a gesture is open. Changes from the store return through the listener callbacks and
 * are applied without notification, so they are not written back. Holding certain knobs long
 * enough also starts an audition of their band, timed from mouseDown() and ended by mouseUp().
 * attach() makes the store connections, which the destructor undoes.
 */
#include "plugin/editor/KVQq_Slider.h"
#include "library/widgets/VtTypedNumber.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/ParameterBands.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
struct AuditionedBand
{
    int parameter;
    int auditionBand;
    Colour (*colour)();
};

// The knobs that audition their EQ band while held.
const AuditionedBand auditionedBands[] {
    { LO_BOOST, 3, BandColours::loBoost },
    { LO_CUT, 4, BandColours::loCut },
    { HI_BOOST_CURVE, 5, BandColours::hiBoost },
    { HI_BOOST, 5, BandColours::hiBoost },
    { HI_CUT, 6, BandColours::hiCut },
    { HPF_FREQUENCY, 1, BandColours::hpf },
};

// A null result means that the knob auditions nothing; attach() then sets auditionBand to -1,
// which keeps the hold timer from starting.
const AuditionedBand* findAuditionedBand (int parameter)
{
    for (auto& band : auditionedBands)
        if (band.parameter == parameter)
            return &band;
    return nullptr;
}

constexpr int keyboardModifierMask = ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier | ModifierKeys::altModifier | ModifierKeys::commandModifier;
}

KVQq_Slider::KVQq_Slider()
    : VtSlider (String()),
      highlightBit (noHighlightBit),
      regularFont (UiFonts::regular()),
      boldFont (UiFonts::bold())
{
    // The slider's own text box is off because valueBox takes its place. The sweep from 1.2 pi to
    // 2.8 pi is 1.6 pi, or 288 degrees.
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setRotaryParameters (1.2f * MathConstants<float>::pi, 2.8f * MathConstants<float>::pi, true);

    valueBox.setJustificationType (Justification::centred);
    valueBox.setAlwaysOnTop (true);
    valueBox.addListener (this);
}

KVQq_Slider::~KVQq_Slider()
{
    stopTimer();
    valueBox.removeListener (this);

    // Closed mid-press (the host shut the editor): neither the host's gesture
    // nor the audition may stay open.
    gestures.endAll();
    // The flag is set inside onAudition itself, so the function is known to exist here.
    if (auditionStarted)
        onAudition (false);

    if (store != nullptr)
    {
        store->removeAutomatableListener (this, parameterIndex);
        store->removeNonAutomatableListener (this, MOUSE_OVER_PARAM);
    }

    if (mouseListeningParent != nullptr)
        removeMouseListener (mouseListeningParent.getComponent());
}

void KVQq_Slider::setNormalisableRange (NormalisableRange<double> newRange)
{
    // Copied before the move below empties newRange; the wheel and the arrow keys convert and snap
    // with this copy.
    currentRange = newRange;
    Slider::setNormalisableRange (std::move (newRange));
}

void KVQq_Slider::setModifiers (int newResetModifier, int newFineModifier) noexcept
{
    resetModifier = newResetModifier;
    fineModifier = newFineModifier;
}

//==============================================================================
void KVQq_Slider::attach (KVQqParamsManager* newStore, const int& index)
{
    store = newStore;
    parameterIndex = index;
    highlightBit = highlightBitForParameter (index);

    if (store != nullptr && index >= 0)
        onMouseOverChanged = makeHintWriter (store, automatableHintIndex, index);

    if (auto* band = findAuditionedBand (index))
    {
        auditionBand = band->auditionBand;
        valueBox.setColour (Label::outlineColourId, band->colour().withAlpha ((uint8) 0xd9));
    }
    else
    {
        auditionBand = -1;
    }

    // The default is looked up only for a valid parameter index; a press with the reset modifier
    // goes back to this value.
    defaultValue = isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? (float) KVQqParamsManager::getDefaultValue (index)
                                                                            : 0.0f;
    if (store == nullptr)
        return;

    store->addAutomatableListener (this, index, true);

    onValueChange = [this] { store->setAutomatableValue (this, parameterIndex, (float) getValue()); };
    gestures.setStore (store);
    onDragStart = [this] { gestures.begin (parameterIndex); };
    onDragEnd = [this] { gestures.end (parameterIndex); };

    if (highlightBit != noHighlightBit)
        store->addNonAutomatableListener (this, MOUSE_OVER_PARAM, false);

    if (auditionBand >= 0)
    {
        // The option is read when the hold completes, not when the knob is bound, so switching it
        // takes effect on the next hold. Ending writes 0 whether or not an audition had started,
        // because mouseUp() calls it after short presses too.
        onAudition = [this] (bool starting) {
            if (! starting)
            {
                auditionStarted = false;
                store->setNonAutomatableValue (nullptr, FILTER_AUDITION, 0);
            }
            else if ((bool) store->getNonAutomatableValue (AUDITING_OPTION))
            {
                auditionStarted = true;
                store->setNonAutomatableValue (nullptr, FILTER_AUDITION, auditionBand);
            }
        };
    }

    // The range comes first, so that the stored value is not limited to the slider's earlier
    // range. The valueChanged() calls fill the box even when the stored value equals the slider's,
    // a case in which applyStoreValue() does nothing.
    setNormalisableRange (store->getParameterRange (index));
    valueChanged();
    automatableParamChanged (index, store->getAutomatableValue (index));
    createCompanions();
    valueChanged();
}

void KVQq_Slider::addToParent (Component& parent, const bool& visible)
{
    // addChildComponent() leaves visibility as it is, so it is decided here.
    if (visible)
        setVisible (true);

    parent.addChildComponent (this);
    addMouseListener (&parent, true);
    mouseListeningParent = &parent;

    // The box is a child of the parent, not of the knob, because it sits below the knob's bounds,
    // where a child would be clipped.
    parent.addChildComponent (valueBox);
    valueBox.setInterceptsMouseClicks (false, false);
    placeValueBox();
    setWantsKeyboardFocus (true);
}

void KVQq_Slider::setValueAsOneEdit (double newValue)
{
    // The notification must be synchronous: the store write then happens before around() closes
    // the gesture.
    gestures.around (parameterIndex, [&] { setValue (newValue, sendNotificationSync); });
}

float KVQq_Slider::wheelValueDelta (float currentValue, float wheelDelta)
{
    // The wheel moves along the knob's travel, not its value: a delta of 0.2 is 3% of the travel.
    // On a linear range of 0 to 10 at 5 the result is 0.3.
    const auto p = jlimit (0.0, 1.0, valueToProportionOfLength (currentValue) + 0.15 * wheelDelta);
    return (float) proportionOfLengthToValue (p) - currentValue;
}

//==============================================================================
void KVQq_Slider::writeNonAutomatable (int index, int value)
{
    if (store != nullptr)
        store->setNonAutomatableValue (nullptr, index, value);
}

int KVQq_Slider::keyboardModifiers (const ModifierKeys& mods) const noexcept
{
    // The raw flags also hold the mouse buttons, which would spoil the exact comparisons with
    // resetModifier and fineModifier during a press.
    return mods.getRawFlags() & keyboardModifierMask;
}

void KVQq_Slider::mouseEnter (const MouseEvent& e)
{
    noteResetModifier (e.mods);
    notifyMouseOver (true);
    // The knob's own box appears by way of the store: this write comes back to the listeners, and
    // applyHighlight() shows the box whose bit is set.
    writeNonAutomatable (MOUSE_OVER_PARAM, highlightBit);
    writeNonAutomatable (MOUSE_OVER_FILTER, bandIdForParameter (parameterIndex));
}

void KVQq_Slider::mouseExit (const MouseEvent&)
{
    clearResetModifier();
    notifyMouseOver (false);
    writeNonAutomatable (MOUSE_OVER_PARAM, noHighlightBit);
    writeNonAutomatable (MOUSE_OVER_FILTER, noBandId);
}

void KVQq_Slider::beginDrag()
{
    if (onDragStart)
        onDragStart();
}

void KVQq_Slider::endDrag()
{
    if (onDragEnd)
        onDragEnd();
}

void KVQq_Slider::mouseDown (const MouseEvent& e)
{
    // The gesture opens before any value is written. A press with the reset modifier writes the
    // default and makes mouseDrag() ignore movement until release; any other press sets the
    // anchors from which the drag is measured.
    followResetModifier (e.mods);
    writeNonAutomatable (MOUSE_DRAG_FILTER, bandIdForParameter (parameterIndex));
    beginDrag();

    const int keys = keyboardModifiers (e.mods);
    if (keys == resetModifier)
    {
        // Synchronous, so that the write lies inside the press's gesture.
        resetClick = true;
        setValue (defaultValue, sendNotificationSync);
    }
    else
    {
        dragAnchored();
        anchorY = (float) e.y;
        currentY = anchorY;
        anchorValue = (float) getValue();

        if (auditionBand >= 0 && ! isTimerRunning())
        {
            holdStart = clock->nowMs();
            startTimer (auditionHoldMs);
        }
    }

    if (! valueBox.isVisible())
        valueBox.setVisible (true);

    // Remembered from the press, so that modifierKeysChanged() moves the anchors only when a key
    // really changes.
    fineActive = keys == fineModifier;
    altActive = e.mods.isAltDown();
}

void KVQq_Slider::mouseDrag (const MouseEvent& e)
{
    if (resetClick)
        return;

    followResetModifier (e.mods);
    currentY = e.position.y;
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    // Two pixels count as one unit and 250 units as the whole travel, so a full sweep takes 500
    // px; 50 px upwards gives 25 units, or a tenth of the travel. The sum starts from the anchor
    // value each time, so snapping errors do not add up.
    float delta = (anchorY - e.position.y) * 0.5f;
    if (keyboardModifiers (e.mods) == fineModifier)
        delta *= fineFactor;
    dragStepped (delta);

    auto p = (float) valueToProportionOfLength (anchorValue) + delta / 250.0f;

    // At the ends the anchors follow the pointer, so turning back moves at once.
    if (p > 1.0f)
    {
        p = 1.0f;
        anchorY = e.position.y;
        anchorValue = (float) getMaximum();
    }
    else if (p < 0.0f)
    {
        p = 0.0f;
        anchorY = e.position.y;
        anchorValue = (float) getMinimum();
    }

    repaint();
    setValue (dragValue ((float) proportionOfLengthToValue (p)), sendNotificationSync);
}

void KVQq_Slider::mouseUp (const MouseEvent&)
{
    // The gesture is closed before the audition ends; stopping the timer also cancels a hold that
    // had not yet lasted long enough.
    resetClick = false;
    clearResetModifier();
    endDrag();

    if (auditionBand >= 0)
    {
        stopTimer();
        onAudition (false);
    }
}

void KVQq_Slider::mouseDoubleClick (const MouseEvent&)
{
    // A pending hold must not start an audition while a value is being typed.
    if (auditionBand >= 0 && isTimerRunning())
        stopTimer();

    valueBox.setVisible (true);
    valueBox.showEditor();
}

float KVQq_Slider::takeWheelDelta (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    const auto time = e.eventTime.toMilliseconds();
    if (time == lastWheelTime)
        return 0.0f;
    // Stored before the button test, so that a second delivery of the same event is dropped
    // whatever happened to the first.
    lastWheelTime = time;

    if (e.mods.isAnyMouseButtonDown())
        return 0.0f;

    // The stronger axis wins, which lets sideways scrolling turn the knob as well.
    const auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    return wheel.isReversed ? -delta : delta;
}

void KVQq_Slider::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    const auto delta = takeWheelDelta (e, wheel);
    if (delta == 0.0f)
        return;

    followResetModifier (e.mods);
    const auto current = (float) getValue();
    // A notch moves at least one interval: with an interval of 0.5, a wheel step worth 0.1 would
    // otherwise snap back to the old value.
    const auto magnitude = jmax (std::abs (wheelValueDelta (current, delta)), (float) getInterval());
    const auto target = snapValue (delta < 0.0f ? current - magnitude : current + magnitude, notDragging);

    // A notch past the end changes nothing and opens no gesture.
    if (currentRange.snapToLegalValue (jlimit (getMinimum(), getMaximum(), target)) == getValue())
        return;

    setValueAsOneEdit (target);
}

bool KVQq_Slider::editKeyPressed (const KeyPress& key)
{
    if (key.isKeyCode (KeyPress::upKey) || key.isKeyCode (KeyPress::downKey))
    {
        if (! isEnabled())
            return false;

        // The range as it is now: the encoders' quantising and the filter
        // knob's skew change it after the knob is bound.
        const auto& range = currentRange;
        auto step = key.getModifiers().isShiftDown() ? 0.01 : 0.1;
        if (key.isKeyCode (KeyPress::downKey))
            step = -step;

        // Steps are 10% of the travel, or 1% with Shift, and stop at the ends: from 0.95 an upward
        // step gives 1.0, not 1.05. Working in proportions makes the steps even along a skewed
        // range.
        const auto p = jlimit (0.0, 1.0, range.convertTo0to1 (range.snapToLegalValue (getValue())) + step);
        setValueAsOneEdit (range.convertFrom0to1 (p));
        return true;
    }

    // JUCE's slider steps one interval on these; it opens no gesture itself.
    if (key == KeyPress (KeyPress::rightKey) || key == KeyPress (KeyPress::leftKey))
    {
        // These two match only without modifiers, whereas up and down match with any, since Shift
        // selects their small step.
        auto used = false;
        gestures.around (parameterIndex, [&] { used = Slider::keyPressed (key); });
        return used;
    }

    return VtSlider::editKeyPressed (key);
}

void KVQq_Slider::reanchor()
{
    // Makes the present pointer height and value the new start of the drag. Without this, pressing
    // the fine key after 100 px would rescale the distance already covered, and the value would
    // jump.
    anchorY = currentY;
    anchorValue = (float) getValue();
}

void KVQq_Slider::modifierKeysChanged (const ModifierKeys& mods)
{
    // The reset key is followed at any time, so that releasing it while the
    // pointer stays over the knob ends its effect on the next drag or notch.
    followResetModifier (mods);

    const bool fineNow = keyboardModifiers (mods) == fineModifier;
    if (fineNow != fineActive)
    {
        reanchor();
        fineActive = fineNow;
    }

    const bool altNow = mods.isAltDown();
    if (altNow != altActive)
    {
        reanchor();
        altActive = altNow;
    }
}

bool KVQq_Slider::hitTest (int x, int y)
{
    // Only the circle inside the bounds reacts. On a knob 100 px wide, the point (5, 5) lies about
    // 64 px from the centre, beyond the radius of 50, so the corners let the mouse through.
    const auto dx = (float) (x - getWidth() / 2);
    const auto dy = (float) (y - getHeight() / 2);
    return std::hypot (dx, dy) < (float) getWidth() * 0.5f;
}

//==============================================================================
void KVQq_Slider::resized()
{
    Slider::resized();

    // The layers are prepared here, at layout time, because painting must not render them; a
    // look-and-feel of another type has no such step.
    if (auto* laf = dynamic_cast<KVQq_LAF*> (&getLookAndFeel()))
        laf->setKnobSize (getWidth());

    placeValueBox();
}

void KVQq_Slider::moved()
{
    Slider::moved();
    placeValueBox();
}

void KVQq_Slider::placeValueBox()
{
    // The box is half the knob's width, centred below it, and 20 px high for a knob 117 px wide.
    // Its position is in the parent's coordinates, so it must be set again whenever the knob
    // moves.
    const int w = getWidth();
    const int boxWidth = KnobImages::roundEven (w / 2.0);
    valueBox.setBounds (getX() + KnobImages::roundEven ((w - boxWidth) / 2.0), getBottom(),
                        boxWidth, KnobImages::roundEven (20.0 * w / 117.0));
}

void KVQq_Slider::valueChanged()
{
    // Tells labelTextChanged() that the box already shows the formatted value.
    textRefreshed = true;
    valueBox.setText (getTextFromValue (getValue()), dontSendNotification);
}

//==============================================================================
void KVQq_Slider::labelTextChanged (Label*)
{
    // Cleared first to find out whether the edit refreshes the box. Refused text, or text that
    // means the current value, changes nothing, so the formatted value has to be put back at the
    // end.
    textRefreshed = false;
    const auto text = valueBox.getText();

    const double value = valueFromTextFunction ? VtTypedNumber::read (text, valueFromTextFunction)
                                               : (double) (float) VtTypedNumber::read (text, {});

    if (! VtTypedNumber::isRefused (value) && store != nullptr)
        setValueAsOneEdit (value);

    if (! textRefreshed)
        valueChanged();
}

void KVQq_Slider::editorHidden (Label*, TextEditor&)
{
    // The box stays while the pointer is over the knob itself; otherwise it goes when typing ends.
    if (! isMouseOver (false))
        valueBox.setVisible (false);
}

//==============================================================================
void KVQq_Slider::applyStoreValue (float value)
{
    // Compared as floats, because the store deals in floats: 0.1 held as a double differs from
    // 0.1f and would look like a change every time.
    if (value != (float) getValue())
    {
        // Without a notification the slider calls neither onValueChange nor valueChanged(), so
        // nothing is written back and the text must be refreshed by hand.
        setValue (value, dontSendNotification);
        valueChanged();
    }
}

void KVQq_Slider::applyHighlight (const var& value)
{
    // The value is a bit mask, so one write can show several boxes: 6 shows the knobs with bits 2
    // and 4 and hides the one with bit 1.
    valueBox.setVisible ((highlightBit & (int) value) != 0);
}

void KVQq_Slider::refreshFromStore()
{
    if (store == nullptr)
        return;

    // Reads the current values rather than replaying changes, so one call catches up with however
    // many came before it.
    applyStoreValue (store->getAutomatableValue (parameterIndex));
    if (highlightBit != noHighlightBit)
        applyHighlight (store->getNonAutomatableValue (MOUSE_OVER_PARAM));
}

void KVQq_Slider::automatableParamChanged (int index, float value)
{
    if (index == parameterIndex)
        refresh.applyNowOrRefreshLater ([&] { applyStoreValue (value); });
}

void KVQq_Slider::nonAutomatableParamChanged (int index, const var& value)
{
    if (index == MOUSE_OVER_PARAM)
        refresh.applyNowOrRefreshLater ([&] { applyHighlight (value); });
}

void KVQq_Slider::timerCallback()
{
    // The timer only wakes the check; the hold is measured on the clock.
    const auto remaining = (double) auditionHoldMs - (clock->nowMs() - holdStart);
    // A timer that fires early is started again for the rest, rounded up: 3.2 ms left gives 4 ms.
    // The minimum of 1 keeps the interval positive.
    if (remaining > 0.0)
    {
        startTimer (jmax (1, (int) std::ceil (remaining)));
        return;
    }

    stopTimer();
    onAudition (true);
}
