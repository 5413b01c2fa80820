#pragma once

#include <JuceHeader.h>

#include <cmath>

/** The on/off value the button and socket accessibility handlers expose;
    subclasses say what on and off do. */
class OnOffAccessibleValue : public juce::AccessibilityValueInterface
{
public:
    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return isOn() ? 1.0 : 0.0; }
    juce::String getCurrentValueAsString() const override { return isOn() ? "On" : "Off"; }

    void setValue (double v) override
    {
        // A non-finite value is no request at all.
        if (std::isfinite (v))
            request (juce::roundToInt (v) != 0);
    }

    void setValueAsString (const juce::String& text) override
    {
        if (text.equalsIgnoreCase ("on"))
            request (true);
        else if (text.equalsIgnoreCase ("off"))
            request (false);
    }

    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 1.0 }; }

    /** A handler's state, checkable and checked while on. */
    static juce::AccessibleState withChecked (juce::AccessibleState state, bool checked)
    {
        state = state.withCheckable();
        return checked ? state.withChecked() : state;
    }

private:
    virtual bool isOn() const = 0;
    virtual void request (bool on) = 0;
};
