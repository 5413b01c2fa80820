#pragma once

#include <JuceHeader.h>

/** One scale label around an analyser settings knob: a click on it sets the
    knob to the value the label stands for. */
class KVQ_FFT_SliderValueLabel : public juce::Label
{
public:
    KVQ_FFT_SliderValueLabel() : juce::Label ({}, {}) {}

    void setValue (const double& newValue)
    {
        value = newValue;
        enabled = true;
    }
    double getValue() const noexcept { return value; }
    void setOwner (juce::Slider* knob) noexcept { owner = knob; }
    juce::Slider* getOwner() const noexcept { return owner; }

    void mouseDown (const juce::MouseEvent&) override;

private:
    bool enabled = false;
    double value = 0.0;
    juce::Slider* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_SliderValueLabel)
};
