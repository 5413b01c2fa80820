/*
 * Checks how a stored juce::var is read as a number. One table puts each value to three tests:
 * whether its type is numeric, whether it is finite, and whether it is a whole number inside a
 * range.
 */
#include "library/params/VtStoredNumber.h"

#include <gtest/gtest.h>
#include <limits>

using juce::VtStoredNumber;

namespace
{
const double notANumber = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
}

TEST (VtStoredNumber, ReadsOnlyFiniteNumbersAndWholeNumbersInTheirRange)
{
    // wholeIn asks for [0, 3]: -1 means nothing.
    struct Case
    {
        const char* label;
        juce::var stored;
        bool number;
        std::optional<double> finite;
        int whole;
    };

    // isNumber asks only about the type, so NaN and infinity pass it and are stopped by finite. A
    // bool reads as 1, but the string "3" is refused although juce::var could convert it. 1.0e12
    // does not fit an int, so it must be refused and not cast.
    const Case cases[] {
        // clang-format off
        { "int",                   2,                        true,  2.0,  2 },
        { "int64",                 juce::var ((juce::int64) 3), true, 3.0, 3 },
        { "bool",                  true,                     true,  1.0,  1 },
        { "whole double",          0.0,                      true,  0.0,  0 },
        { "fraction",              2.5,                      true,  2.5, -1 },
        { "below the range",       -1,                       true, -1.0, -1 },
        { "above the range",       4,                        true,  4.0, -1 },
        { "huge",                  1.0e12,                   true,  1.0e12, -1 },
        { "NaN",                   notANumber,                    true,  std::nullopt, -1 },
        { "infinity",              -infinity,                    true,  std::nullopt, -1 },
        { "numeric string",        "3",                      false, std::nullopt, -1 },
        { "void",                  juce::var(),              false, std::nullopt, -1 },
        { "array",                 juce::Array<juce::var> { 1 }, false, std::nullopt, -1 },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (VtStoredNumber::isNumber (c.stored), c.number) << c.label;
        EXPECT_EQ (VtStoredNumber::finite (c.stored), c.finite) << c.label;
        // -1 lies outside [0, 3], so it cannot be mistaken for an accepted value.
        EXPECT_EQ (VtStoredNumber::wholeIn (c.stored, 0, 3).value_or (-1), c.whole) << c.label;
    }
}
