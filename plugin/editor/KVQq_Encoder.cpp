/*
 * Joins a knob to the parts around it: the caption, the value box and the curve pictograms live in
 * the knob's parent, so their places are worked out from the knob's own position again whenever it
 * moves or changes size. Once attach has tied the knob to a parameter, createCompanions can decide
 * from that parameter whether pictograms are needed. A drag is split in two: the face turns
 * through a slot in the look, while the base class handles the value. The wheel has its own path,
 * whose step law depends on the quantise switch.
 */
#include "plugin/editor/KVQq_Encoder.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
using KnobImages::roundEven;

// How far the caption stands left of the knob, in design pixels.
double captionOffset (int index)
{
    // The offsets are for a knob 117 pixels wide; place multiplies them by the current scale.
    switch (index)
    {
        case LO_BOOST: return 39.3;
        case HI_BOOST_CURVE: return 39.6;
        case HI_BOOST: return 39.9;
        case HI_CUT:
        case GAIN: return 31.8;
        default: return 33.0;
    }
}
}

//==============================================================================
KVQq_Encoder::KVQq_Encoder()
    : quantiseRefresh ([this] {
          // A late refresh reads the switch from the store again, so it applies the state of that
          // moment and not that of the notification.
          if (auto* s = getStore())
              applyQuantise ((bool) s->getNonAutomatableValue (QUANTIZE_KNOBS), true);
      })
{
}

KVQq_Encoder::~KVQq_Encoder()
{
    if (auto* s = getStore())
        s->removeNonAutomatableListener (this, QUANTIZE_KNOBS);
    // The look and the pictograms, which were built with a reference to this knob, are let go
    // while the knob is still whole.
    setLookAndFeel (nullptr);
    wide.reset();
    narrow.reset();
}

void KVQq_Encoder::attach (KVQqParamsManager* newStore, const int& index)
{
    KVQq_Slider::attach (newStore, index);

    const String name = isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? AutomatableParamNames[index] : "";
    // A name of three words gives three lines. An index outside the table gives an empty name and
    // so no lines, and the caption then draws nothing.
    caption.setLines (StringArray::fromTokens (name, " ", ""));

    if (auto* s = getStore())
    {
        knobRange = KVQqParamsManager::getKnobRange (index, false);
        // The first call only sets the mode: opening an editor writes nothing.
        s->addNonAutomatableListener (this, QUANTIZE_KNOBS, true);
        applyQuantise ((bool) s->getNonAutomatableValue (QUANTIZE_KNOBS), false);
    }
}

void KVQq_Encoder::applyQuantise (bool on, bool writeSnapped)
{
    auto* s = getStore();
    const int index = getParameterIndex();
    if (s == nullptr || index < 0)
        return;

    quantised = on;
    wheelFactor = on ? 0.35f : 0.75f;
    // A sum gathered under the old mode must not carry over into the first notch of the new one.
    wheelAccumulator = 0.0f;
    setNormalisableRange (s->getParameterRange (index));

    if (on)
    {
        // The new range is already in place here, so getValue returns the snapped value. Comparing
        // it with the store keeps a value that was on a detent from being written again.
        const auto snapped = (float) getValue();
        if (writeSnapped && snapped != s->getAutomatableValue (index))
            getGestures().write (index, snapped);
        valueChanged();
    }
}

void KVQq_Encoder::nonAutomatableParamChanged (int index, const var& value)
{
    // The lambda holds value by reference and is good only during this call; the constructor's
    // callback does without it.
    if (index == QUANTIZE_KNOBS)
        quantiseRefresh.applyNowOrRefreshLater ([&] { applyQuantise ((bool) value, true); });
    else
        KVQq_Slider::nonAutomatableParamChanged (index, value);
}

void KVQq_Encoder::lookAndFeelChanged()
{
    KVQq_Slider::lookAndFeelChanged();
    productLookAndFeel = dynamic_cast<KVQq_LAF*> (&getLookAndFeel());
    // gripRegistered is true only while productLookAndFeel is set, so the drag code can test the
    // flag and then use the pointer.
    if (productLookAndFeel == nullptr)
    {
        gripRegistered = false;
        return;
    }

    if (&getValueBox().getLookAndFeel() != productLookAndFeel)
        getValueBox().setLookAndFeel (productLookAndFeel);
    gripRegistered = true;
    // The slot is kept for later look changes; without the test every change would add one more
    // phase to the look's list.
    if (gripSlot < 0)
        gripSlot = productLookAndFeel->registerGripPhase();
}

//==============================================================================
void KVQq_Encoder::mouseDown (const MouseEvent& e)
{
    // dragAnchored takes its anchor from pressY, so the press is stored before the base class acts
    // on it.
    pressY = (float) e.y;
    KVQq_Slider::mouseDown (e);
}

void KVQq_Encoder::dragAnchored()
{
    // Committing makes the present angle the start of the next turn; otherwise the face would jump
    // back to where the previous drag began.
    if (gripRegistered)
        productLookAndFeel->commitGripPhase (gripSlot);
    gripAnchorY = pressY;
}

void KVQq_Encoder::mouseDrag (const MouseEvent& e)
{
    // The face follows the hand from the press, also while the value waits at
    // an end of its range.
    if (gripRegistered && ! isResetModifierDown())
    {
        // Half the distance goes to the look, where 100 is a full turn: 40 pixels up give 20, a
        // fifth of a turn, and a fine drag gives 5, a twentieth.
        auto gripDelta = (gripAnchorY - e.position.y) * 0.5f;
        if (isFineDrag (e.mods))
            gripDelta *= 0.25f;
        productLookAndFeel->updateGripPhase (gripDelta, gripSlot);
    }
    KVQq_Slider::mouseDrag (e);
}

float KVQq_Encoder::wheelValueDelta (float currentValue, float wheelDelta)
{
    // The step is taken in travel, not in value, so a skewed range feels even: a delta of 1 is 15
    // % of the travel. From 0.95 it is cut at 1.0, and only the rest of the way is returned.
    const auto p = jlimit (0.0, 1.0, valueToProportionOfLength (currentValue) + 0.15 * wheelDelta);
    return (float) knobRange.convertFrom0to1 (p) - currentValue;
}

void KVQq_Encoder::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    const auto delta = takeWheelDelta (e, wheel);
    if (delta == 0.0f)
        return;

    const auto before = (float) getValue();
    const auto step = wheelValueDelta (before, delta);
    const float sign = delta < 0.0f ? -1.0f : 1.0f;

    // At least one interval is moved, so a faint wheel movement is not lost. On a linear range of
    // 0 to 10 at 5, a delta of 0.1 gives a step of 0.15, and the factor 0.75 makes it 0.1125.
    auto target = before + sign * jmax (std::abs (step * wheelFactor), (float) getInterval());
    if (quantised)
    {
        const auto magnitude = jmax (std::abs (step * 0.35f), (float) knobRange.interval);
        if (wheelAccumulator * sign < 0.0f)
            wheelAccumulator = 0.0f;
        // At 9.5 in a range of 0 to 10 the sum stays between -9.5 and 0.5. With detents 0.5 apart
        // and snapping to the nearest, notches of 0.1 leave the value alone at 0.1 and 0.2 and
        // move it at 0.3.
        wheelAccumulator = jlimit ((float) getMinimum() - before, (float) getMaximum() - before,
                                   wheelAccumulator + sign * magnitude);
        target = before + wheelAccumulator;
    }

    setValueAsOneEdit (target);

    // Values are compared in tenths, so rounding noise does not count as a move. Going from 4.0 to
    // 4.5 compares 40 with 45 and starts a new sum.
    if (quantised && std::round (10.0 * getValue()) != std::round (10.0 * before))
        wheelAccumulator = 0.0f;
}

//==============================================================================
void KVQq_Encoder::resized()
{
    KVQq_Slider::resized();
    place();
}

void KVQq_Encoder::moved()
{
    KVQq_Slider::moved();
    place();
}

void KVQq_Encoder::place()
{
    const int w = getWidth();
    const double s = w / 117.0;
    const int x = getX(), y = getY();

    const int o = roundEven (s * captionOffset (getParameterIndex()));
    const int lineHeight = roundEven (9.9 * s);
    const int lines = caption.getNumLines();
    // The caption divides its height by its number of lines, so two or three lines need that many
    // line heights.
    const int captionHeight = (lines == 2 || lines == 3) ? lineHeight * lines : lineHeight;
    caption.setBounds (x - o, (int) ((w - captionHeight) / 2.0 + y + (int) roundEven (2.0 * s)),
                       roundEven (47.4 * s), captionHeight);
    // The lower limit keeps the font height positive while the knob still has no width.
    caption.setFont (UiFonts::bold().withHeight ((float) jlimit (0.1, 10000.0, 14.4 * s)));

    const int boxWidth = roundEven (w / 2.0);
    // The box starts about 15 design pixels above the knob's lower edge and is 20 high, so it
    // hangs out below the knob.
    getValueBox().setBounds (x + roundEven ((w - boxWidth) / 2.0), y + getHeight() - roundEven (15.0 * s),
                             boxWidth, roundEven (20.0 * s));

    if (narrow != nullptr && wide != nullptr)
    {
        const int pw = roundEven (30.0 * s), ph = roundEven (17.0 * s);
        const int py = roundEven (getHeight() * 0.875 + y);
        narrow->setBounds (roundEven (x - 5.0 * s), py, pw, ph);
        wide->setBounds (roundEven (x + 91.0 * s), py, pw, ph);
    }
}

void KVQq_Encoder::createCompanions()
{
    if (getParameterIndex() != HI_BOOST_CURVE)
        return;

    narrow = std::make_unique<BoostCurveNarrow> (*this);
    wide = std::make_unique<BoostCurveWide> (*this);
    pictogramsCreated = true;

    // Without a parent yet, addToParent adds the pictograms later.
    if (auto* parent = getParentComponent())
    {
        for (Component* p : { (Component*) narrow.get(), (Component*) wide.get() })
        {
            p->setVisible (isVisible());
            parent->addChildComponent (p);
        }
    }
    // Earlier layouts skipped the pictograms because they did not exist, so the layout runs once
    // more.
    resized();
}

void KVQq_Encoder::addToParent (Component& parent, const bool& visible)
{
    KVQq_Slider::addToParent (parent, visible);

    // addChildComponent leaves visibility as it is, so the flag given here decides.
    caption.setVisible (visible);
    parent.addChildComponent (caption);
    caption.addMouseListener (&parent, true);

    for (Component* p : { (Component*) narrow.get(), (Component*) wide.get() })
    {
        if (p == nullptr)
            continue;
        p->setVisible (visible);
        parent.addChildComponent (p);
        p->addMouseListener (&parent, true);
    }
}
