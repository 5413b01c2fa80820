#pragma once

#include <JuceHeader.h>
#include <optional>

namespace juce
{

/** Reads a number from a stored var. Stored values come from state blobs,
    preset files and listeners alike, so a var is taken as a number only when
    it holds one (a string "3" or an array is not), and NaN or infinity never
    pass as a value. */
struct VtStoredNumber
{
    /** True for an int, int64, double or bool var, whatever its value. */
    static bool isNumber (const var& v) noexcept;

    /** The number the var holds when it is finite, else nothing. */
    static std::optional<double> finite (const var& v);

    /** The whole number the var holds when it lies in [lowest, highest], else nothing. */
    static std::optional<int> wholeIn (const var& v, int lowest, int highest);
};

} // namespace juce
