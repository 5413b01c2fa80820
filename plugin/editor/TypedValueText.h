#pragma once

#include <JuceHeader.h>

/** The number a user typed into a value box for a control of this unit (see
    parseTypedValue), or VtTypedNumber::refused() when the text is rejected. */
double typedValueOrNothing (const juce::String& text, const juce::String& unit);
