#include "plugin/editor/KVQq_Encoder.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
    int roundInt (double x)   { return KnobImages::roundEven (x); }

    // How far the caption stands left of the knob, in design pixels.
    double captionOffset (int index)
    {
        switch (index)
        {
            case LO_BOOST:        return 39.3;
            case HI_BOOST_CURVE:  return 39.6;
            case HI_BOOST:        return 39.9;
            case HI_CUT: case GAIN: return 31.8;
            default:              return 33.0;
        }
    }
}

//==============================================================================
KVQq_EncoderLabel::KVQq_EncoderLabel (KVQq_Encoder& o) : owner (o) {}

void KVQq_EncoderLabel::paint (Graphics& g)
{
    const int n = lines.size();
    if (n == 0)
        return;
    const int lineHeight = getHeight() / n;
    g.setColour (textColour);
    g.setFont (font);
    for (int i = 0; i < n; ++i)
        g.drawFittedText (lines[i], 0, i * lineHeight, getWidth(), lineHeight, Justification::centred, 1);
}

void KVQq_EncoderLabel::mouseEnter (const MouseEvent& e)    { owner.mouseEnter (e); }
void KVQq_EncoderLabel::mouseDown (const MouseEvent& e)     { owner.mouseDown (e); }
void KVQq_EncoderLabel::mouseDrag (const MouseEvent& e)     { owner.mouseDrag (e); }
void KVQq_EncoderLabel::mouseUp (const MouseEvent& e)       { owner.mouseUp (e); }

void KVQq_EncoderLabel::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& w)
{
    owner.mouseWheelMove (e, w);
}

void KVQq_EncoderLabel::mouseDoubleClick (const MouseEvent& e)
{
    doubleClicked = true;
    owner.mouseDoubleClick (e);
}

void KVQq_EncoderLabel::mouseExit (const MouseEvent& e)
{
    if (doubleClicked)
    {
        doubleClicked = false;
        return;
    }
    owner.mouseExit (e);
}

//==============================================================================
void KVQqPictogram::paint (Graphics& g)
{
    if (image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (image, 0, 0);
}

void KVQqPictogram::resized()
{
    renderImage();
}

void KVQqPictogram::renderPeak (const Peak& p)
{
    image = KnobImages::makeImage (getWidth(), getHeight());
    if (! image.isValid())
        return;

    const float w = (float) getWidth(), c = w / 60.0f, mid = w / 2.0f;
    Path line;
    line.startNewSubPath (8.5f * c, p.y0 * c);
    line.lineTo (mid - p.a * c, p.y0 * c);
    line.lineTo (mid - p.b * c, p.y1 * c);
    line.lineTo (mid, p.y2 * c);
    line.lineTo (mid + p.b * c, p.y1 * c);
    line.lineTo (mid + p.a * c, p.y0 * c);
    line.lineTo (w - 8.5f * c, p.y0 * c);

    Graphics g (image);
    g.setColour (Colour (0xfff5f6f7u));
    g.strokePath (line.createPathWithRoundedCorners (p.cornerRadius * c),
                  PathStrokeType (p.thickness * c, PathStrokeType::curved, PathStrokeType::rounded));
}

void BoostCurveNarrow::renderImage()  { renderPeak ({ 28.0f, 11.5f, 4.1f, 9.0f, 4.5f, 6.0f, 3.5f }); }
void BoostCurveWide::renderImage()    { renderPeak ({ 22.5f, 16.0f, 6.33f, 15.635f, 13.5f, 3.5f, 3.0f }); }

// One click sets the curve; the store hears it from the knob, without a gesture.
void BoostCurveNarrow::mouseDown (const MouseEvent&) { encoder.setValue (encoder.getMinimum(), sendNotificationAsync); }
void BoostCurveWide::mouseDown (const MouseEvent&)   { encoder.setValue (encoder.getMaximum(), sendNotificationAsync); }

//==============================================================================
KVQq_Encoder::KVQq_Encoder()
    : quantiseRefresh ([this]
      {
          if (auto* s = getStore())
              applyQuantise ((bool) s->getNonAutomatableValue (QUANTIZE_KNOBS), true);
      })
{
}

KVQq_Encoder::~KVQq_Encoder()
{
    if (auto* s = getStore())
        s->removeNonAutomatableListener (this, QUANTIZE_KNOBS);
    setLookAndFeel (nullptr);
    wide.reset();
    narrow.reset();
}

void KVQq_Encoder::attach (KVQqParamsManager* newStore, const int& index)
{
    KVQq_Slider::attach (newStore, index);

    const String name = isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? AutomatableParamNames[index] : "";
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
    wheelAccumulator = 0.0f;
    setNormalisableRange (s->getParameterRange (index));

    if (on)
    {
        const auto snapped = (float) getValue();
        if (writeSnapped && snapped != s->getAutomatableValue (index))
        {
            s->beginGesture (this, index);
            s->setAutomatableValue (this, index, snapped);
            s->endGesture (this, index);
        }
        valueChanged();
    }
}

void KVQq_Encoder::nonAutomatableParamChanged (int index, const var& value)
{
    if (index == QUANTIZE_KNOBS)
        quantiseRefresh.applyNowOrRefreshLater ([&] { applyQuantise ((bool) value, true); });
    else
        KVQq_Slider::nonAutomatableParamChanged (index, value);
}

void KVQq_Encoder::lookAndFeelChanged()
{
    KVQq_Slider::lookAndFeelChanged();
    productLookAndFeel = dynamic_cast<KVQq_LAF*> (&getLookAndFeel());
    if (productLookAndFeel == nullptr)
    {
        gripRegistered = false;
        return;
    }

    if (&getValueBox().getLookAndFeel() != productLookAndFeel)
        getValueBox().setLookAndFeel (productLookAndFeel);
    gripRegistered = true;
    if (gripSlot < 0)
        gripSlot = productLookAndFeel->registerGripPhase();
}

//==============================================================================
void KVQq_Encoder::mouseDown (const MouseEvent& e)
{
    pressY = (float) e.y;
    KVQq_Slider::mouseDown (e);
}

void KVQq_Encoder::dragAnchored()
{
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
        auto gripDelta = (gripAnchorY - e.position.y) * 0.5f;
        if (isFineDrag (e.mods))
            gripDelta *= 0.25f;
        productLookAndFeel->updateGripPhase (gripDelta, gripSlot);
    }
    KVQq_Slider::mouseDrag (e);
}

float KVQq_Encoder::wheelValueDelta (float currentValue, float wheelDelta)
{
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

    if (onDragStart)
        onDragStart();

    if (quantised)
    {
        const auto magnitude = jmax (std::abs (step * 0.35f), (float) knobRange.interval);
        if (wheelAccumulator * sign < 0.0f)
            wheelAccumulator = 0.0f;
        wheelAccumulator = jlimit ((float) getMinimum() - before, (float) getMaximum() - before,
                                   wheelAccumulator + sign * magnitude);
        setValue (before + wheelAccumulator, sendNotificationSync);
        if (std::round (10.0 * getValue()) != std::round (10.0 * before))
            wheelAccumulator = 0.0f;
    }
    else
    {
        const auto magnitude = jmax (std::abs (step * wheelFactor), (float) getInterval());
        setValue (before + sign * magnitude, sendNotificationSync);
    }

    if (onDragEnd)
        onDragEnd();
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

    const int o = roundInt (s * captionOffset (getParameterIndex()));
    const int lineHeight = roundInt (9.9 * s);
    const int lines = caption.getNumLines();
    const int captionHeight = (lines == 2 || lines == 3) ? lineHeight * lines : lineHeight;
    caption.setBounds (x - o, (int) ((w - captionHeight) / 2.0 + y + (int) roundInt (2.0 * s)),
                       roundInt (47.4 * s), captionHeight);
    caption.setFont (UiFonts::bold().withHeight ((float) jlimit (0.1, 10000.0, 14.4 * s)));

    const int boxWidth = roundInt (w / 2.0);
    getValueBox().setBounds (x + roundInt ((w - boxWidth) / 2.0), y + getHeight() - roundInt (15.0 * s),
                             boxWidth, roundInt (20.0 * s));

    if (narrow != nullptr && wide != nullptr)
    {
        const int pw = roundInt (30.0 * s), ph = roundInt (17.0 * s);
        const int py = roundInt (getHeight() * 0.875 + y);
        narrow->setBounds (roundInt (x - 5.0 * s), py, pw, ph);
        wide->setBounds (roundInt (x + 91.0 * s), py, pw, ph);
    }
}

void KVQq_Encoder::createCompanions()
{
    if (getParameterIndex() != HI_BOOST_CURVE)
        return;

    narrow = std::make_unique<BoostCurveNarrow> (*this);
    wide = std::make_unique<BoostCurveWide> (*this);
    pictogramsCreated = true;

    if (auto* parent = getParentComponent())
    {
        for (Component* p : { (Component*) narrow.get(), (Component*) wide.get() })
        {
            p->setVisible (isVisible());
            parent->addChildComponent (p);
        }
    }
    resized();
}

void KVQq_Encoder::addToParent (Component& parent, const bool& visible)
{
    KVQq_Slider::addToParent (parent, visible);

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
