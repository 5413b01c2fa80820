/*
 * Sets the owner knob on a press, once owner and value are given.
 */
#include "plugin/editor/KVQ_FFT_SliderValueLabel.h"

void KVQ_FFT_SliderValueLabel::mouseDown (const juce::MouseEvent&)
{
    if (owner != nullptr && enabled)
        owner->setValue (value, juce::sendNotificationSync);
}
