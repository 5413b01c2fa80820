#pragma once

#include <JuceHeader.h>
#include <cmath>
#include <functional>
#include <limits>

namespace juce
{

/** What a value box makes of typed text. A text-to-value function returns
    refused() for text it does not accept; a knob given a value that
    isRefused() writes nothing and shows its current value again, so refused
    text changes nothing, whichever knob it was typed into. "nan" and "inf"
    read as numbers but are refused too. */
struct VtTypedNumber
{
    static double refused() noexcept { return std::numeric_limits<double>::quiet_NaN(); }
    static bool isRefused (double value) noexcept { return ! std::isfinite (value); }

    /** What a knob makes of typed text: its own text-to-value function's
        answer, else the number at the start of the text; refused() when the
        text holds no digit, which String::getDoubleValue would read as 0. */
    static double read (const String& text, const std::function<double (const String&)>& textToValue)
    {
        if (! text.containsAnyOf ("0123456789"))
            return refused();

        return textToValue != nullptr ? textToValue (text) : text.getDoubleValue();
    }
};

} // namespace juce
