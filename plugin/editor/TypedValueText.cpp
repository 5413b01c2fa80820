#include "plugin/editor/TypedValueText.h"

#include "plugin/editor/TypedValueParser.h"

#include <limits>

double typedValueOrNothing (const juce::String& text, const juce::String& unit)
{
    auto rewritten = text;
    if (! parseTypedValue (rewritten, unit))
        return std::numeric_limits<double>::quiet_NaN();
    return (double) (float) rewritten.getDoubleValue();
}
