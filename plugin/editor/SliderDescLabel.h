#pragma once

#include <JuceHeader.h>

/** A knob's caption. It sits over the knob's surroundings and must not take
    the mouse gestures a label would react to. */
class SliderDescLabel : public juce::Label
{
public:
    SliderDescLabel() : juce::Label ({}, {}) {}

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE (SliderDescLabel)
};
