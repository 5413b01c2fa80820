#pragma once

#include <JuceHeader.h>

class KVQq_Button;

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
