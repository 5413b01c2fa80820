/*
 * Ties a rotary slider to one automatable parameter and paints it as a knob. User changes go
 * through onValueChange to the store, with a gesture opened for a drag and for typed text. Values
 * from the store come back through the listener calls, which set the slider without notification
 * so that they are not written back. Hovering writes a bit to MOUSE_OVER_PARAM, and the store's
 * report of it shows or hides the value box. The box is placed in the parent's coordinates, so it
 * has to share the knob's parent.
 */
#include "plugin/editor/KVQ_ThdSlider.h"
#include "library/widgets/VtTypedNumber.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/editor/ParameterBands.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
constexpr float pi = MathConstants<float>::pi;

using KnobImages::roundEven;

// Serves as a colour table for one turn round the disc, not as a straight gradient. The first and
// last stops are the same colour, so the sweep closes without a seam.
ColourGradient metalColours (float diameter)
{
    return KnobImages::makeGradient ({ 0.0f, 0.0f }, { diameter, 0.0f }, false,
                                     { { 0.0, 0xff2c2b2a }, { 0.13, 0xffcdcdcb }, { 0.37, 0xff292828 }, { 0.5, 0xff1d1d1d }, { 0.63, 0xff1c1c1c }, { 0.87, 0xff252423 }, { 1.0, 0xff2c2b2a } });
}
}

// The manager must not be null and must outlive the knob, as the destructor calls it too.
KVQ_ThdSlider::KVQ_ThdSlider (VtParamsManager* m, int index)
    : VtSlider (String()),
      caption ({}, {}),
      manager (m),
      parameterIndex (index),
      highlightBit (highlightBitForParameter (index))
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setNormalisableRange (KVQqParamsManager::getKnobRange (index, false));
    if (auto* store = dynamic_cast<KVQqParamsManager*> (manager))
        setNormalisableRange (store->getParameterRange (index));
    setDoubleClickReturnValue (true, 0.0, (ModifierKeys::Flags) getResetModifiers());

    caption.setColour (Label::textColourId, Colours::white);
    caption.setJustificationType (Justification::centred);
    caption.setInterceptsMouseClicks (false, false);

    valueBox.setJustificationType (Justification::centred);
    valueBox.setAlwaysOnTop (true);
    valueBox.setInterceptsMouseClicks (false, false);

    onValueChange = [this] {
        manager->setAutomatableValue (this, parameterIndex, (float) getValue());
        valueBox.setText (getTextFromValue (getValue()), dontSendNotification);
    };
    onDragStart = [this] { gestures.begin (parameterIndex); };
    onDragEnd = [this] { gestures.end (parameterIndex); };

    valueBox.onTextChange = [this] { commitTypedText(); };
    // Editing can end with the pointer already elsewhere, and no mouse exit would then come to
    // hide the box.
    valueBox.onEditorHide = [this] {
        if (! isMouseOver (true))
            valueBox.setVisible (false);
    };

    manager->addAutomatableListener (this, parameterIndex, false);
    manager->addNonAutomatableListener (this, QUANTIZE_KNOBS, false);
    manager->addNonAutomatableListener (this, MOUSE_OVER_PARAM, false);
}

KVQ_ThdSlider::~KVQ_ThdSlider()
{
    // Closed mid-drag: JUCE's slider would end the drag after our members are gone.
    gestures.endAll();
    onDragEnd = nullptr;
    onValueChange = nullptr;

    manager->removeAutomatableListener (this, parameterIndex);
    manager->removeNonAutomatableListener (this, QUANTIZE_KNOBS);
    manager->removeNonAutomatableListener (this, MOUSE_OVER_PARAM);
    // The knob does not own the look given to setKnobLookAndFeel, so the box drops its link before
    // it goes.
    valueBox.setLookAndFeel (nullptr);
}

void KVQ_ThdSlider::setKnobLookAndFeel (LookAndFeel* laf)
{
    if (dynamic_cast<KVQq_LAF*> (laf) != nullptr && &valueBox.getLookAndFeel() != laf)
        valueBox.setLookAndFeel (laf);
}

void KVQ_ThdSlider::setName (const String& name)
{
    caption.setText (name, dontSendNotification);
    if (name.isNotEmpty())
        addAndMakeVisible (caption);
    else
        removeChildComponent (&caption);
    Component::setName (name);
}

//==============================================================================
void KVQ_ThdSlider::showValue()
{
    valueBox.setText (getTextFromValue (getValue()), dontSendNotification);
}

void KVQ_ThdSlider::commitTypedText()
{
    const auto text = valueBox.getText();
    const double value = VtTypedNumber::read (text, valueFromTextFunction);
    // The synchronous notification makes onValueChange write the store while the gesture is still
    // open.
    if (! VtTypedNumber::isRefused (value))
        gestures.around (parameterIndex, [&] { setValue (value, sendNotificationSync); });
    // Runs for refused text too, putting the current value back in its place.
    showValue();
}

void KVQ_ThdSlider::applyHighlight (int bits)
{
    // Only this knob's bit counts, so a hover over a control with another bit hides the box.
    valueBox.setVisible ((bits & highlightBit) != 0);
}

void KVQ_ThdSlider::followQuantise (bool on)
{
    // The new range goes in first, since setValue fits the value to the range in force.
    if (auto* store = dynamic_cast<KVQqParamsManager*> (manager))
        setNormalisableRange (store->getParameterRange (parameterIndex));
    if (on)
    {
        setValue (getValue(), sendNotificationAsync);
        showValue();
    }
}

void KVQ_ThdSlider::refreshFromStore()
{
    setValue (manager->getAutomatableValue (parameterIndex), dontSendNotification);
    showValue();
    applyHighlight ((int) manager->getNonAutomatableValue (MOUSE_OVER_PARAM));
    repaint();
}

void KVQ_ThdSlider::automatableParamChanged (int index, float value)
{
    if (index != parameterIndex)
        return;
    refresh.applyNowOrRefreshLater ([&] {
        // Without notification onValueChange does not run, so the text needs its own showValue.
        setValue (value, dontSendNotification);
        showValue();
        repaint();
    });
}

void KVQ_ThdSlider::nonAutomatableParamChanged (int index, const var& value)
{
    refresh.applyNowOrRefreshLater ([&] {
        if (index == MOUSE_OVER_PARAM)
            applyHighlight ((int) value);
        else if (index == QUANTIZE_KNOBS)
            followQuantise ((bool) value);
    });
}

//==============================================================================
void KVQ_ThdSlider::mouseEnter (const MouseEvent& e)
{
    manager->setNonAutomatableValue (nullptr, MOUSE_OVER_PARAM, highlightBit);
    VtSlider::mouseEnter (e);
}

void KVQ_ThdSlider::mouseExit (const MouseEvent& e)
{
    manager->setNonAutomatableValue (nullptr, MOUSE_OVER_PARAM, noHighlightBit);
    VtSlider::mouseExit (e);
}

void KVQ_ThdSlider::mouseDown (const MouseEvent& e)
{
    if (! valueBox.isVisible())
        valueBox.setVisible (true);
    VtSlider::mouseDown (e);
}

void KVQ_ThdSlider::mouseDoubleClick (const MouseEvent&)
{
    if (! valueBox.isVisible())
        valueBox.setVisible (true);
    // JUCE's own handler, which would reset the value, is not called; a double click opens the
    // text editor instead.
    valueBox.showEditor();
}

//==============================================================================
void KVQ_ThdSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    const int captionHeight = roundEven (0.15 * h);
    caption.setFont (UiFonts::bold().withHeight ((float) jlimit (0.1, 10000.0, 0.15 * h)));
    caption.setBounds (0, h - captionHeight, w, captionHeight);
    placeValueBox();
    renderMetalDisc();
    repaint();
}

void KVQ_ThdSlider::moved()
{
    Slider::moved();
    // The box's bounds include the knob's position, so a move without a resize has to place it
    // again.
    placeValueBox();
}

void KVQ_ThdSlider::placeValueBox()
{
    const int w = getWidth(), h = getHeight();
    const int boxWidth = roundEven (0.78 * w), boxHeight = roundEven (h / 3.25);
    // At 100 by 100 the box is about 78 wide and 31 high, starts about 11 in from the left and
    // ends about 5 below the knob's bottom edge.
    valueBox.setBounds (getX() + roundEven ((w - boxWidth) / 2.0), getY() + roundEven (1.05 * h) - boxHeight, boxWidth, boxHeight);
}

void KVQ_ThdSlider::renderMetalDisc()
{
    const double radius = 0.28 * jmin (getWidth(), getHeight());
    const int n = roundEven (2.0 * radius);
    metalDisc = KnobImages::makeImage (n, n);
    if (! metalDisc.isValid())
        return;

    // JUCE has no gradient that sweeps round a point, so the colours are looked up by each pixel's
    // angle.
    HeapBlock<PixelARGB> table;
    const int entries = metalColours ((float) (2.0 * radius)).createLookupTable (AffineTransform(), table);
    if (entries <= 0)
        return;

    const Image::BitmapData pixels (metalDisc, Image::BitmapData::writeOnly);
    const float half = (float) n / 2.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float dx = (float) x - half, dy = (float) y - half;
            if (dx * dx + dy * dy > half * half)
                continue;
            // Turns the angle into 0 to 1, clockwise from the left: up gives 0.25, right 0.5 and
            // down 0.75. The floor step folds 1 back to 0.
            auto t = (std::atan2 (dy, dx) + pi) / (2.0f * pi);
            t -= std::floor (t);
            const int i = jlimit (0, entries - 1, roundToInt ((float) (entries - 1) * t));
            pixels.setPixelColour (x, y, Colour (table[i].getUnpremultiplied()));
        }
}

void KVQ_ThdSlider::paint (Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto R = (float) (0.28 * jmin (w, h));
    if (R <= 0.0f)
        return;

    const float cx = w / 2.0f, cy = h / 2.0f;
    const auto& rotary = getRotaryParameters();
    // With a start of 1.2 pi and an end of 2.8 pi, a half-way value gives 2 pi, so the pointer
    // stands straight up.
    const float a = rotary.startAngleRadians + (float) valueToProportionOfLength (getValue()) * (rotary.endAngleRadians - rotary.startAngleRadians);
    const auto turn = AffineTransform::rotation (a, cx, cy);

    // Drawn pointing up, then turned. The arc leaves 0.3 radians open on each side of the top, and
    // the lines to the tip at 1.5 * R close that gap; starting the arc as a new sub-path would cut
    // the tip off.
    Path body;
    body.startNewSubPath (cx, cy - 1.5f * R);
    body.addCentredArc (cx, cy, R, R, 0.0f, 0.3f, 2.0f * pi - 0.3f, false);
    body.closeSubPath();
    body = body.createPathWithRoundedCorners (0.03f * R);
    body.applyTransform (turn);

    Path ring;
    ring.addStar ({ cx, cy }, 59, 0.93f * R, 0.88f * R, 0.0f);
    ring.applyTransform (turn);

    // Not turned: the reflections stay in place while the knob moves under them.
    Path highlights;
    highlights.addPieSegment (cx - 0.78f * R, cy - 0.78f * R, 1.56f * R, 1.56f * R, 1.75f * pi, 1.8f * pi, 0.85f);
    highlights.addPieSegment (cx - 0.72f * R, cy - 0.72f * R, 1.44f * R, 1.44f * R, 1.89f * pi, 1.92f * pi, 0.9f);

    const ShadowParams bodyShadow (Colour (0x96000000u), { (int) (-0.12f * R), (int) (0.12f * R) }, roundEven (0.15 * R), 0);
    const ShadowParams ringShadow (Colour (0x96000000u), {}, roundEven (0.09 * R), roundEven (0.0075 * R));

    drawDropShadow (bodyShadow, g, body, true);

    g.setColour (Colour (0xff292a2du));
    g.fillPath (body);
    // A dark line along the pointer, fading out within 0.045 of the width 2 * R on each side, so
    // 0.18 * R wide in all. The radial fill after it covers the line near the centre.
    auto stripe = KnobImages::makeGradient ({ cx - R, 0.0f }, { cx + R, 0.0f }, false,
                                            { { 0.0, 0x00ffffff }, { 0.455, 0x00ffffff }, { 0.5, 0xff141312 }, { 0.545, 0x00000000 }, { 1.0, 0x00000000 } });
    g.setFillType (FillType (stripe).transformed (turn));
    g.fillPath (body);
    g.setGradientFill (KnobImages::makeGradient ({ cx, cy }, { cx + 0.4f * R, cy }, true,
                                                 { { 0.0, 0xff1a1a1a }, { 0.9, 0xff1a1a1a }, { 1.0, 0x001a1a1a } }));
    g.fillPath (body);

    drawDropShadow (ringShadow, g, ring, true);
    drawInnerShadow (ringShadow, g, body);
    g.setColour (Colours::black);
    g.strokePath (body, PathStrokeType (0.036f * R, PathStrokeType::mitered, PathStrokeType::butt));

    g.setColour (Colour (0xff292a2du));
    g.fillPath (ring);
    {
        Graphics::ScopedSaveState state (g);
        // The disc image is wider than the ring, so the clip trims it to the knurled outline; the
        // saved state lifts the clip again before the highlights.
        g.reduceClipRegion (ring);
        if (metalDisc.isValid())
            g.drawImageAt (metalDisc, roundToInt (cx - (float) metalDisc.getWidth() / 2.0f),
                           roundToInt (cy - (float) metalDisc.getHeight() / 2.0f));
        g.setGradientFill (KnobImages::makeGradient ({ cx, cy }, { cx + 0.3f * R, cy }, true,
                                                     { { 0.0, 0xff000000 }, { 1.0, 0x23000000 } }));
        g.fillPath (ring);
    }

    g.setColour (Colour (0x61ffffffu));
    g.fillPath (highlights);

    drawInnerShadow (ringShadow, g, ring);
    g.setColour (Colours::black);
    g.strokePath (ring, PathStrokeType (0.018f * R, PathStrokeType::mitered, PathStrokeType::butt));
}
