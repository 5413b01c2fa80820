#pragma once

#include <JuceHeader.h>

class KVQq_Button;
class ButtonDarkDiode;

/** ENGAGE as assistive technology sees it: one toggle button with an on/off
    value. Every action goes through the button, so it writes the parameter
    exactly as a click would. */
class VKVQ_ButtonAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit VKVQ_ButtonAccessibilityHandler (KVQq_Button&);
    juce::AccessibleState getCurrentState() const override;

    class ValueInterface;

private:
    KVQq_Button& button;
};

/** One socket of a switch: a radio button titled with its position ("20 Hz").
    Pressing it selects the position. */
class VKVQ_DiodeAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit VKVQ_DiodeAccessibilityHandler (ButtonDarkDiode&);
    juce::AccessibleState getCurrentState() const override;

    class ValueInterface;

private:
    ButtonDarkDiode& diode;
};
