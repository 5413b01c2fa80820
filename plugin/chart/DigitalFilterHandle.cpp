/*
 * Turns sideways drags into a cutoff frequency and keeps track of whether the filter is active. A
 * press opens the gestures, drags write within them, and the release writes a last time and closes
 * them.
 */
#include "plugin/chart/DigitalFilterHandle.h"

#include "plugin/core/KVQqParamsManager.h"

DigitalFilterHandle::DigitalFilterHandle (KVQqParamsManager& s, int band, juce::Colour colour, const juce::Point<float>& a)
    : ChartHandle (s, band, colour, a, markerSize, imageId)
{
}

void DigitalFilterHandle::setX (const float& x)
{
    // During a drag the pointer decides the position; a value coming in from the store would pull
    // the handle away from it.
    if (x == xValue || isDragging())
        return;
    xValue = x;
    reposition();
}

void DigitalFilterHandle::setQ (const float& order)
{
    active = juce::roundToInt (order) != 0 && juce::roundToInt (storedValue (ENGAGE)) != 0;
    updateVisualState();
}

void DigitalFilterHandle::setValues (float x, float, float order)
{
    xValue = x;
    setQ (order);
    reposition();
}

void DigitalFilterHandle::dragTo (juce::Point<float> target)
{
    xValue = xToFrequency (target.x);
    writeDragValue();
    reposition();
}

void DigitalFilterHandle::mouseDown (const juce::MouseEvent&)
{
    beginGestures();
    // Starts from the stored cutoff, so a press without movement writes back the value it has just
    // read.
    xValue = storedValue (binding.xParam);
    writeDragValue();
    reposition();
    startAuditionHold();
}

void DigitalFilterHandle::mouseUp (const juce::MouseEvent&)
{
    // Snapped before the last write, so the handle comes to rest on a value the parameter can
    // hold. That write must come before endGestures to belong to the same edit.
    xValue = (float) store.getParameterRange (binding.xParam).snapToLegalValue ((double) xValue);
    writeDragValue();
    endGestures();
    reposition();
    stopTimer();
    stopAudition();
}

void DigitalFilterHandle::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The double-click's second press started the hold: a double-click never auditions.
    stopTimer();
    if (textBox != nullptr)
    {
        const auto line = lineAt (e.getPosition());
        if (line == 0 || line == 1)
        {
            textBox->getLine (line)->showEditor();
            return;
        }
    }
    const auto engage = binding.engageParam;
    if (engage < 0)
        return;
    gestures.write (engage, storedValue (engage) == 0.0f ? 1.0f : 0.0f);
}
