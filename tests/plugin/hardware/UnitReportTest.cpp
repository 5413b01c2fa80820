/*
 * Checks the conversion between parameter values and the bytes of a unit's report. Two tables
 * drive the parameterised tests, one from value to code and one from code to value, and a further
 * test sends the codes of each control through both. The rest read serial, firmware, meters and
 * flags from raw bytes, and confirm that a write leaves its neighbours alone. A value that must
 * not be sent gives noCode instead of a number in range.
 */
#include "plugin/hardware/UnitReport.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

namespace
{
struct ToCodeCase
{
    const char* label;
    int parameter;
    float value;
    int code;
};

// Lets a failed case print as text. It stands in the namespace of its type so that the test
// library finds it, and the parameter must be a valid index into the name table.
std::ostream& operator<< (std::ostream& os, const ToCodeCase& c)
{
    return os << c.label << ": " << AutomatableParamNames[c.parameter] << " " << c.value << " -> " << c.code;
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Knobs and gain are sent in tenths: 5.59 gives 55.9, cut to 55, and gain is shifted by 8 first,
// so -3.5 gives 4.5 and then 45. HI_CUT takes the nearest detent of an uneven table, so 8.85 gives
// 27, the detent at 8.8. ENGAGE is a flag whose code is its bit value, 2. Clamping has to precede
// the cast, because converting a float such as 1.0e30 to an int is undefined.
const ToCodeCase toCodeCases[] {
    // clang-format off
    { "engage off at exactly 0.5",      ENGAGE, 0.5f, 0 },
    { "engage on above 0.5",            ENGAGE, 0.51f, 2 },
    { "knob top",                       LO_BOOST, 10.0f, 100 },
    { "knob tenths",                    LO_BOOST, 3.7f, 37 },
    { "knob truncates",                 HI_BOOST_CURVE, 5.59f, 55 },
    { "knob above range clamps",        LO_CUT, 3000.0f, 100 },
    { "knob below range clamps",        HI_BOOST, -4.0f, 0 },
    { "knob huge clamps before cast",   HI_BOOST, 1.0e30f, 100 },
    { "position",                       LO_HZ, 2.0f, 2 },
    { "position above its last",        LO_HZ, 7.0f, 3 },
    { "position KHz top",               HI_BOOST_KHZ, 9.0f, 9 },
    { "position KHz above",             HI_CUT_KHZ, 5.0f, 2 },
    { "gain centre",                    GAIN, 0.0f, 80 },
    { "gain bottom",                    GAIN, -8.0f, 0 },
    { "gain top",                       GAIN, 8.0f, 160 },
    { "gain -3.5",                      GAIN, -3.5f, 45 },
    { "gain below range is 0 not F6",   GAIN, -9.0f, 0 },
    { "gain above range",               GAIN, 3000.0f, 160 },
    { "hi cut tie goes up (0.5)",       HI_CUT, 0.5f, 2 },
    { "hi cut 2.35 is 2.2",             HI_CUT, 2.35f, 6 },
    { "hi cut tie 7.2 goes up",         HI_CUT, 7.2f, 20 },
    { "hi cut 8.85 is 8.8",             HI_CUT, 8.85f, 27 },
    { "hi cut 8.8",                     HI_CUT, 8.8f, 27 },
    { "hi cut above last",              HI_CUT, 12.0f, 33 },
    { "hi cut below first",             HI_CUT, -1.0f, 0 },
    { "digital sends nothing",          THD, 50.0f, UnitReport::noCode },
    { "digital sends nothing",          HPF_FREQUENCY, 80.0f, UnitReport::noCode },
    { "NaN sends nothing",              LO_BOOST, nan, UnitReport::noCode },
    { "NaN hi cut sends nothing",       HI_CUT, nan, UnitReport::noCode },
    { "infinity sends nothing",         GAIN, -inf, UnitReport::noCode },
    // clang-format on
};

class UnitReportToCode : public ::testing::TestWithParam<ToCodeCase>
{};

TEST_P (UnitReportToCode, ValueGivesClampedCode)
{
    const auto& c = GetParam();
    EXPECT_EQ (UnitReport::valueToCode (c.parameter, c.value), c.code);
}

INSTANTIATE_TEST_SUITE_P (Table, UnitReportToCode, ::testing::ValuesIn (toCodeCases));

struct ToValueCase
{
    const char* label;
    int parameter;
    int code;
    float value;
};

std::ostream& operator<< (std::ostream& os, const ToValueCase& c)
{
    return os << c.label << ": " << AutomatableParamNames[c.parameter] << " " << c.code << " -> " << c.value;
}

// A report byte can hold up to 255, so codes beyond a control's range must end at its top value.
// Gain code 255 would otherwise give (255 - 80) / 10 = 17.5 instead of 8. A parameter without a
// control gives -1.
const ToValueCase toValueCases[] {
    // clang-format off
    { "engage flag set",            ENGAGE, 2, 1.0f },
    { "engage flag clear",          ENGAGE, 0, 0.0f },
    { "knob tenths",                LO_BOOST, 37, 37 * 0.1f },
    { "knob code 255 stays in range", LO_BOOST, 255, 10.0f },
    { "gain centre",                GAIN, 80, 0.0f },
    { "gain code 255 stays in range", GAIN, 255, 8.0f },
    { "hi cut top detent",          HI_CUT, 33, 10.0f },
    { "hi cut beyond the table",    HI_CUT, 200, 10.0f },
    { "hi cut detent 27",           HI_CUT, 27, 8.8f },
    { "position",                   HI_BOOST_KHZ, 4, 4.0f },
    { "position beyond its last",   LO_HZ, 200, 3.0f },
    { "digital",                    MAKEUP, 12, -1.0f },
    // clang-format on
};

class UnitReportToValue : public ::testing::TestWithParam<ToValueCase>
{};

TEST_P (UnitReportToValue, CodeGivesValueInRange)
{
    const auto& c = GetParam();
    // Compared with a small tolerance, because most tenths have no exact float form.
    EXPECT_FLOAT_EQ (UnitReport::codeToValue (c.parameter, c.code), c.value);
}

INSTANTIATE_TEST_SUITE_P (Table, UnitReportToValue, ::testing::ValuesIn (toValueCases));
} // namespace

// A flag control steps by its bit value, so ENGAGE skips 1, a code it does not have. For knobs
// this also guards the truncation: code 37 becomes 3.7, and a product just below 37 on the way
// back would give 36.
TEST (UnitReport, EveryDetentAndCodeRoundTrips)
{
    // A value read from the unit must go back as the same code, or the echo
    // check would resend for ever.
    for (auto& control : UnitReport::getControls())
        for (int code = 0; code <= control.maxCode; code += (control.bit != 0 ? control.bit : 1))
            EXPECT_EQ (UnitReport::valueToCode (control.parameter,
                                                UnitReport::codeToValue (control.parameter, code)),
                       code)
                << AutomatableParamNames[control.parameter] << " code " << code;
}

TEST (UnitReport, DerivedValuesReadFromTheirBytes)
{
    UnitReport::Bytes b {};
    b[1] = 0xff;
    b[2] = 0xff;
    b[3] = 0xff;
    b[4] = 0xff;
    EXPECT_EQ (UnitReport::readSerial (b.data()), (juce::int64) 4294967295LL);

    // Four different bytes fix the order: byte 1 is the most significant.
    b[1] = 0x01;
    b[2] = 0x02;
    b[3] = 0x03;
    b[4] = 0x04;
    EXPECT_EQ (UnitReport::readSerial (b.data()), (juce::int64) 0x01020304);

    // The high four bits are whole units and the low four are tenths, which may pass 9: 0x1f is 1
    // + 15 / 10 = 2.5.
    b[9] = 0x1f;
    EXPECT_FLOAT_EQ (UnitReport::readFirmware (b.data()), 2.5f);
    b[9] = 0x12;
    EXPECT_FLOAT_EQ (UnitReport::readFirmware (b.data()), 1.2f);
    EXPECT_TRUE (UnitReport::hasQuantizeAndKeepAlive (UnitReport::readFirmware (b.data())));
    b[9] = 0x11;
    EXPECT_FALSE (UnitReport::hasQuantizeAndKeepAlive (UnitReport::readFirmware (b.data())));

    // Each meter is a signed 16-bit number of tenths, high byte first, and meter n starts at byte
    // 21 + 2n. The third reads 0xff38, which is 65336 - 65536 = -200.
    b[21] = 0x80;
    b[22] = 0x00; // most negative
    b[23] = 0x7f;
    b[24] = 0xff; // most positive
    b[25] = 0xff;
    b[26] = 0x38; // -200 tenths
    EXPECT_FLOAT_EQ (UnitReport::readMeter (b.data(), 0), -3276.8f);
    EXPECT_FLOAT_EQ (UnitReport::readMeter (b.data(), 1), 3276.7f);
    EXPECT_FLOAT_EQ (UnitReport::readMeter (b.data(), 2), -20.0f);

    // Both flags share byte 11, so reading ENGAGE must mask out the rest: 0x12 has its bit 0x02
    // set, while 0x10 has not and must read as 0.
    b[11] = 0x12; // ENGAGE on, LIMITED EDITION on
    EXPECT_FLOAT_EQ (UnitReport::codeToValue (ENGAGE, UnitReport::readCode (*UnitReport::findControl (ENGAGE), b.data())), 1.0f);
    EXPECT_NE (b[11] & UnitReport::limitedEditionFlag, 0);
    b[11] = 0x10;
    EXPECT_EQ (UnitReport::readCode (*UnitReport::findControl (ENGAGE), b.data()), 0);
}

TEST (UnitReport, WritingACodeTouchesOnlyItsByteOrBit)
{
    UnitReport::Bytes original;
    // Neighbouring bytes differ, so a write to the wrong place shows. Byte 11 becomes 0xa5 ^ 11 =
    // 0xae, which has both 0x02 and 0x08 set.
    for (int i = 0; i < UnitReport::size; ++i)
        original[(size_t) i] = (juce::uint8) (0xa5 ^ i);

    struct Write
    {
        int parameter;
        int code;
        int byte;
        juce::uint8 expected;
    };
    const Write writes[] {
        { ENGAGE, 0, 11, (juce::uint8) (original[11] & ~0x02) },
        { ENGAGE, 2, 11, (juce::uint8) (original[11] | 0x02) },
        { LO_BOOST, 37, 12, 37 },
        { HI_CUT, 27, 15, 27 },
        { GAIN, 45, 17, 45 },
        { HI_CUT_KHZ, 2, 20, 2 },
    };

    for (auto& w : writes)
    {
        // A fresh copy for each write, so that an earlier change cannot hide or cause a
        // difference.
        auto b = original;
        UnitReport::writeCode (*UnitReport::findControl (w.parameter), b.data(), w.code);

        for (int i = 0; i < UnitReport::size; ++i)
            EXPECT_EQ ((int) b[(size_t) i], i == w.byte ? (int) w.expected : (int) original[(size_t) i])
                << AutomatableParamNames[w.parameter] << " code " << w.code << " byte " << i;
    }

    // A negative code (nothing awaited) writes nothing: never 0xFF to the unit.
    auto b = original;
    UnitReport::writeCode (*UnitReport::findControl (LO_CUT), b.data(), -1);
    UnitReport::writeQuantizeCode (b.data(), -1);
    EXPECT_EQ (b, original);

    UnitReport::writeQuantizeCode (b.data(), UnitReport::quantizeToCode (true));
    EXPECT_EQ ((int) b[11], (int) (original[11] | 0x08));
    // Clearing takes 0xae to 0xa6, and the ENGAGE bit 0x02 in the same byte stays set.
    UnitReport::writeQuantizeCode (b.data(), UnitReport::quantizeToCode (false));
    EXPECT_EQ ((int) b[11], (int) (original[11] & ~0x08));
}
