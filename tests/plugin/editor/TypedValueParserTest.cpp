#include "plugin/editor/TypedValueParser.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

#include <locale>

namespace
{
struct ParseCase
{
    const char* typed;
    const char* unit;
    bool accepted;
    const char* after; // the rewritten text when accepted

    friend std::ostream& operator<< (std::ostream& os, const ParseCase& c)
    {
        return os << "\"" << c.typed << "\" unit \"" << c.unit << "\"";
    }
};

const juce::String nines20 ("99999999999999999999");

const ParseCase cases[] {
    // units and their neighbours
    // clang-format off
    { "", "Hz", false, "" },
    { "2k", "Hz", false, "" },
    { "2kHz", "Hz", true, "2000" },
    { " 440 Hz ", "Hz", true, "440" },
    { "1.5s", "ms", true, "1500" },
    { "250ms", "ms", true, "250" },
    { "-3db", "dB", true, "-3" },
    { "2b", "dB", true, "20" },
    { "3.5 BW", "BW", true, "3.5" },
    { "12,5", "%", true, "12.5" },
    // one operation
    { "440*2", "", true, "880.00" },
    { "1.5*2.5", "", true, "3.75" },
    { "10/0", "", true, "1000" },
    { "10:4", "", true, "2.50" },
    { "-5-3", "", true, "-8.00" },
    { "5*-3", "", true, "-15.00" },
    { "2*3+4", "", true, "6.00" },
    { "8/2:2", "", true, "4.00" },
    { "1.5-0.5", "", true, "1.00" },   // the right operand of a minus may have a point too
    { "1.5-.5", "", true, "1.00" },
    { "0.5kHz*2", "Hz", false, "" },   // the unit is only taken off the end
    // rejected
    { "5--3", "", false, "" },
    { "3+4+5", "", false, "" },
    { "abc", "", false, "" },
    { "1.2.3", "", false, "" },
    { "1.5*2.5.3", "", false, "" },
    { "5*", "", false, "" },
    { "5-", "", false, "" },
    { "-", "", false, "" },
    { ".", "", false, "" },
    { "*5", "", false, "" },
    { "   ", "Hz", false, "" },
    { "12\xc3\xa9", "", false, "" },
    // general number form
    { "1234567", "", true, "1.23457e+06" },
    { "0.0001", "", true, "0.0001" },
    { "0.00001", "", true, "1e-05" },
    { "2000", "", true, "2000" },
    // clang-format on
};

class TypedValueParser : public ::testing::TestWithParam<ParseCase>
{};

void expectParsed (const ParseCase& c)
{
    auto text = juce::String::fromUTF8 (c.typed);
    const bool accepted = parseTypedValue (text, c.unit);
    EXPECT_EQ (accepted, c.accepted) << c << " became \"" << text << "\"";
    if (c.accepted)
    {
        EXPECT_EQ (text, juce::String (c.after)) << c;
    }
    else if (juce::String (c.typed).isEmpty())
    {
        EXPECT_EQ (text, juce::String()) << c;
    }
}

TEST_P (TypedValueParser, RewritesOrRejects)
{
    expectParsed (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Table, TypedValueParser, ::testing::ValuesIn (cases));

// Results beyond float would reach a control as infinity.
TEST (TypedValueParserLimits, RejectsResultsBeyondFloat)
{
    for (auto typed : { nines20 + nines20 + "9", nines20 + "*" + nines20, juce::String ("-") + nines20 + nines20 + "9" })
    {
        auto text = typed;
        EXPECT_FALSE (parseTypedValue (text, {})) << typed << " became " << text;
    }

    auto large = nines20;
    EXPECT_TRUE (parseTypedValue (large, {})) << large;
    EXPECT_EQ (large, juce::String ("1e+20"));
}

// However long a run of digits is, it is refused: the number reader keeps
// only a three-digit exponent and would read 10,000 ones as about 1.1e17.
TEST (TypedValueParserLimits, RefusesOperandsTooLongToReadWhateverTheirLength)
{
    for (int digits : { 41, 400, 10000, 1000000 })
    {
        const auto run = juce::String::repeatedString ("1", digits);
        for (auto typed : { run, run + "*2", "2/" + run, "-" + run, run + ".5" })
        {
            auto text = typed;
            EXPECT_FALSE (parseTypedValue (text, "Hz")) << digits << " digits: " << typed.substring (0, 60)
                                                        << "... became " << text.substring (0, 60);
        }
    }

    // Leading zeros say nothing of the size: still read.
    auto padded = juce::String::repeatedString ("0", 10000) + "440";
    EXPECT_TRUE (parseTypedValue (padded, "Hz"));
    EXPECT_EQ (padded, juce::String ("440"));
}

// A process running with a comma as decimal point still gets "." in the text,
// which getDoubleValue then reads back.
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST (TypedValueParserLimits, WritesAPointUnderACommaLocale)
{
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaPoint));

    for (auto& c : cases)
        expectParsed (c);

    auto text = juce::String ("12,5*2");
    EXPECT_TRUE (parseTypedValue (text, {}));
    EXPECT_EQ (text.getDoubleValue(), 25.0) << text;

    std::locale::global (previous);
}
} // namespace
