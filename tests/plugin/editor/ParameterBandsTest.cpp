/*
 * Checks the two lookups that start from an automatable parameter's index: its highlight bit and
 * its band id. The first test walks the whole index range without a table, so a parameter added
 * without a bit of its own fails there. The second pins exact values, including the results for
 * indices outside the range.
 */
#include "plugin/editor/ParameterBands.h"
#include "plugin/core/AutomatableParamIndex.h"

#include <gtest/gtest.h>

TEST (ParameterBands, EveryParameterHasItsOwnHighlightBit)
{
    int seen = 0;
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        const int bit = highlightBitForParameter (i);
        // bit & (bit - 1) drops the lowest set bit: 0x8 & 0x7 gives 0, while 0x6 & 0x5 leaves 0x4.
        EXPECT_EQ (bit & (bit - 1), 0) << "index " << i << " gives 0x" << std::hex << bit << ", not one bit";
        EXPECT_EQ (seen & bit, 0) << "index " << i << " reuses bit 0x" << std::hex << bit;
        EXPECT_NE (bit, noHighlightBit) << "index " << i;
        seen |= bit;
    }
}

TEST (ParameterBands, MapsByIndex)
{
    struct Case
    {
        int index;
        int bit;
        int band;
    };
    // Parameters may share a band, as the three HPF ones share 1, but not a bit. The last three
    // rows lie below and above the index range.
    const Case cases[] {
        { ENGAGE, 0x1, noBandId }, { LO_BOOST, 0x2, 4 }, { LO_CUT, 0x4, 8 }, { LO_HZ, 0x8, 12 }, { HI_BOOST_CURVE, 0x10, 16 }, { HI_BOOST, 0x20, 16 }, { HI_BOOST_KHZ, 0x40, 16 }, { HI_CUT, 0x80, 32 }, { HI_CUT_KHZ, 0x100, 32 }, { GAIN, 0x200, noBandId }, { HPF_FREQUENCY, 0x400, 1 }, { HPF_ENGAGE, 0x800, 1 }, { SNAPSHOT, 0x40000, noBandId }, { HPF_SLOPE, 0x1000, 1 }, { LPF_FREQUENCY, 0x2000, 2 }, { LPF_ENGAGE, 0x4000, 2 }, { LPF_SLOPE, 0x8000, 2 }, { THD, 0x10000, noBandId }, { MAKEUP, 0x20000, noBandId }, { -1, noHighlightBit, noBandId }, { NUM_AUTOMATABLE_PARAMS, noHighlightBit, noBandId }, { 1000, noHighlightBit, noBandId }
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (highlightBitForParameter (c.index), c.bit) << "index " << c.index;
        EXPECT_EQ (bandIdForParameter (c.index), c.band) << "index " << c.index;
    }
}
