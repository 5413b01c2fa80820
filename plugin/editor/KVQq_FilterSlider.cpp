/*
 * Adds to the knob base what a filter frequency knob needs: text in Hz or kHz, a turning face, a
 * bypass flag that the look reads while painting, and the placing of the value box. The face angle
 * is kept in the look under one slot, so knobs that share a look turn together.
 */
#include "plugin/editor/KVQq_FilterSlider.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_FilterSlider_LAF.h"
#include "plugin/editor/TypedValueText.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
using KnobImages::roundEven;
}

//==============================================================================
KVQq_FilterSlider::~KVQq_FilterSlider()
{
    // The box was given the look on its own, so it has to be released on its own too.
    getValueBox().setLookAndFeel (nullptr);
}

String KVQq_FilterSlider::frequencyText (double hz)
{
    // The unrounded value picks the unit: 999.9 gives "999.9 Hz" and 1500 gives "1.5 kHz".
    if (std::abs (hz) < 1000.0)
        return String (hz, 1) + " Hz";
    return String (hz / 1000.0, 1) + " kHz";
}

void KVQq_FilterSlider::attach (KVQqParamsManager* newStore, const int& index)
{
    KVQq_Slider::attach (newStore, index);
    if (index == HPF_FREQUENCY || index == LPF_FREQUENCY)
    {
        textFromValueFunction = [] (double v) { return frequencyText (v); };
        valueFromTextFunction = [] (const String& text) { return typedValueOrNothing (text, "Hz"); };
    }
    valueChanged();
}

void KVQq_FilterSlider::setBypassed (bool shouldBeBypassed)
{
    bypassed = shouldBeBypassed;
    repaint();
}

void KVQq_FilterSlider::mouseDown (const MouseEvent& e)
{
    // The press waits here until dragAnchored makes it the anchor, and is stored before the base
    // class sees the event.
    pendingPressY = (float) e.y;
    KVQq_Slider::mouseDown (e);
}

void KVQq_FilterSlider::dragAnchored()
{
    // The other knob may have turned the shared face since; committing starts this drag from the
    // angle now shown.
    if (filterLookAndFeel != nullptr)
        filterLookAndFeel->commitGripPhase (sharedGripSlot);
    pressY = pendingPressY;
}

void KVQq_FilterSlider::mouseDrag (const MouseEvent& e)
{
    if (filterLookAndFeel != nullptr && ! isResetModifierDown())
    {
        auto d = (pressY - e.position.y) * 0.5f;
        if (isFineDrag (e.mods))
            d *= 0.25f;
        filterLookAndFeel->updateGripPhase (d, sharedGripSlot);
    }
    KVQq_Slider::mouseDrag (e);
}

void KVQq_FilterSlider::lookAndFeelChanged()
{
    KVQq_Slider::lookAndFeelChanged();
    // Under a look of another type the pointer becomes null, and the grip code is skipped.
    filterLookAndFeel = dynamic_cast<KVQq_FilterSlider_LAF*> (&getLookAndFeel());
    if (filterLookAndFeel != nullptr)
        getValueBox().setLookAndFeel (filterLookAndFeel);
}

void KVQq_FilterSlider::resized()
{
    KVQq_Slider::resized();
    placeBox();
}

void KVQq_FilterSlider::moved()
{
    KVQq_Slider::moved();
    placeBox();
}

void KVQq_FilterSlider::placeBox()
{
    const int w = getWidth();
    const double s = w / 90.0;
    getValueBox().setFont (UiFonts::regular().withHeight ((float) jlimit (0.1, 10000.0, 15.6 * s)));
    const int boxWidth = roundEven (0.85 * w), boxHeight = roundEven (20.0 * s);
    // The box starts about 12.5 design pixels above the knob's lower edge and is 20 high, so it
    // reaches below the knob.
    getValueBox().setBounds (getX() + roundEven ((w - boxWidth) / 2.0), getBottom() - roundEven (12.5 * s), boxWidth, boxHeight);
}
