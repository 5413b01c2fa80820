#pragma once

#include <JuceHeader.h>

class ButtonDarkDiode;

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
