/*
 * Covers the reading of typed text as a number, with or without a knob's own conversion function.
 * A refusal comes back as a double too, so isRefused has to be asked before the number is used.
 */
#include "library/widgets/VtTypedNumber.h"

#include <gtest/gtest.h>

using juce::VtTypedNumber;

TEST (VtTypedNumber, TextWithoutADigitIsRefusedBeforeAnyConversion)
{
    int conversions = 0;
    const std::function<double (const juce::String&)> halve = [&] (const juce::String& t) { ++conversions; return t.getDoubleValue() / 2.0; };

    struct Case
    {
        const char* text;
        bool refused;
        double withoutFunction, withFunction;
    };

    // "nan" and "-inf" are words a number parser may accept, yet they hold no digit. In "-2.5 dB"
    // the unit is ignored and halving gives -1.25.
    for (const auto& c : { Case { "abc", true, 0, 0 }, Case { "", true, 0, 0 }, Case { "nan", true, 0, 0 }, Case { "-inf", true, 0, 0 },
                           Case { "4", false, 4.0, 2.0 }, Case { "-2.5 dB", false, -2.5, -1.25 } })
    {
        conversions = 0;
        const auto plain = VtTypedNumber::read (c.text, {});
        const auto converted = VtTypedNumber::read (c.text, halve);

        EXPECT_EQ (VtTypedNumber::isRefused (plain), c.refused) << c.text;
        EXPECT_EQ (VtTypedNumber::isRefused (converted), c.refused) << c.text;
        EXPECT_EQ (conversions, c.refused ? 0 : 1) << c.text << ": the knob's own function sees only text with a digit";

        if (! c.refused)
        {
            EXPECT_DOUBLE_EQ (plain, c.withoutFunction) << c.text;
            EXPECT_DOUBLE_EQ (converted, c.withFunction) << c.text;
        }
    }
}

TEST (VtTypedNumber, NonFiniteAnswersOfTheKnobsFunctionAreRefused)
{
    for (auto answer : { VtTypedNumber::refused(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
        EXPECT_TRUE (VtTypedNumber::isRefused (VtTypedNumber::read ("12", [answer] (const juce::String&) { return answer; }))) << answer;

    // Zero is an ordinary value and must stay distinct from a refusal.
    EXPECT_FALSE (VtTypedNumber::isRefused (0.0));
}
