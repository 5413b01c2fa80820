/*
 * Checks that any stored value, whatever its type, turns into a scale factor between 0.5 and 2.
 */
#include "library/editor/VtScaleFactor.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

#include <limits>

TEST (VtScaleFactor, MakesEveryStoredValueUsable)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // Positive finite numbers are clamped, so 0.3 gives 0.5 and 7 gives 2. Everything else falls
    // back to 1, including the string "1.5", which is not parsed.
    const std::pair<juce::var, float> cases[] {
        { 1.5, 1.5f },
        { 0.5, 0.5f },
        { 2.0, 2.0f },
        { 0.3, 0.5f },
        { 7.0, 2.0f },
        { 2, 2.0f },
        { 0.0, 1.0f },
        { -1.0, 1.0f },
        { nan, 1.0f },
        { inf, 1.0f },
        { -inf, 1.0f },
        { juce::var(), 1.0f },
        { "1.5", 1.0f },
        { juce::var (juce::Array<juce::var> { 1.5 }), 1.0f },
    };

    for (auto& [stored, expected] : cases)
        EXPECT_EQ (juce::vtScaleFactor (stored), expected) << "stored " << stored.toString();
}
