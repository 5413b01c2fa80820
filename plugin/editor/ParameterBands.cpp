#include "plugin/editor/ParameterBands.h"
#include "plugin/core/AutomatableParamIndex.h"

namespace
{
struct ParameterMarks
{
    int highlightBit;
    int bandId;
};

// One bit per parameter; SNAPSHOT's sits above all the others.
constexpr ParameterMarks marks[NUM_AUTOMATABLE_PARAMS] {
    // clang-format off
    { 0x1, noBandId },      // ENGAGE
    { 0x2, 4 },             // LO BOOST
    { 0x4, 8 },             // LO CUT
    { 0x8, 12 },            // LO Hz
    { 0x10, 16 },           // HI BOOST CURVE
    { 0x20, 16 },           // HI BOOST
    { 0x40, 16 },           // HI BOOST KHz
    { 0x80, 32 },           // HI CUT
    { 0x100, 32 },          // HI CUT KHz
    { 0x200, noBandId },    // GAIN
    { 0x400, 1 },           // HPF FREQUENCY
    { 0x800, 1 },           // HPF ENGAGE
    { 0x40000, noBandId },  // SNAPSHOT
    { 0x1000, 1 },          // HPF SLOPE
    { 0x2000, 2 },          // LPF FREQUENCY
    { 0x4000, 2 },          // LPF ENGAGE
    { 0x8000, 2 },          // LPF SLOPE
    { 0x10000, noBandId },  // THD
    { 0x20000, noBandId },  // MAKEUP
    // clang-format on
};

bool isParameter (int index) noexcept { return index >= 0 && index < NUM_AUTOMATABLE_PARAMS; }
}

int highlightBitForParameter (int automatableIndex) noexcept
{
    return isParameter (automatableIndex) ? marks[automatableIndex].highlightBit : noHighlightBit;
}

int bandIdForParameter (int automatableIndex) noexcept
{
    return isParameter (automatableIndex) ? marks[automatableIndex].bandId : noBandId;
}
