#pragma once

#include <JuceHeader.h>

/** The number a user typed into a value box for a control of this unit (see
    parseTypedValue), or NaN when the text is rejected: the knobs write nothing
    for a non-finite value and show their current value again. */
double typedValueOrNothing (const juce::String& text, const juce::String& unit);
