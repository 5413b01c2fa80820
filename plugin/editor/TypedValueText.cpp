/*
 * Parses a copy of the typed text, leaving the caller's string unchanged, and narrows an accepted
 * number to float precision.
 */
#include "plugin/editor/TypedValueText.h"

#include "library/widgets/VtTypedNumber.h"
#include "plugin/editor/TypedValueParser.h"

double typedValueOrNothing (const juce::String& text, const juce::String& unit)
{
    auto rewritten = text;
    if (! parseTypedValue (rewritten, unit))
        return juce::VtTypedNumber::refused();
    return (double) (float) rewritten.getDoubleValue();
}
