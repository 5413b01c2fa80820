/*
 * Pins the multiplier and shift that replace a division in the stack blur, both indexed by radius.
 * The first entries and some later ones are compared literally, then a loop over the whole table
 * checks the arithmetic the blur needs.
 */
#include "library/widgets/StackBlurTables.h"
#include <gtest/gtest.h>
#include <cmath>
#include <tuple>

TEST (StackBlurTables, MatchThePublishedValues)
{
    const auto& mul = juce::stackBlurMultipliers;
    const auto& shg = juce::stackBlurShifts;

    const std::uint16_t firstMultipliers[] = { 512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456,
                                               388, 335, 292, 512, 454, 405, 364, 328, 298, 271, 496, 456 };
    const std::uint8_t firstShifts[] = { 9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 18, 18 };

    for (size_t i = 0; i < std::size (firstMultipliers); ++i)
    {
        EXPECT_EQ (mul[i], firstMultipliers[i]) << "radius " << i;
        EXPECT_EQ (shg[i], firstShifts[i]) << "radius " << i;
    }

    // These include a step in the shift, from 19 at radius 44 to 20 at 45, and the last four
    // radii.
    const std::tuple<size_t, std::uint16_t, std::uint8_t> later[] = {
        { 44, 259, 19 },
        { 45, 496, 20 },
        { 63, 512, 21 },
        { 127, 512, 23 },
        { 251, 265, 24 },
        { 252, 263, 24 },
        { 253, 261, 24 },
        { 254, 259, 24 },
    };
    for (auto& [radius, m, s] : later)
    {
        EXPECT_EQ (mul[radius], m) << "radius " << radius;
        EXPECT_EQ (shg[radius], s) << "radius " << radius;
    }

    // What the blur relies on: multiplying and shifting divides by the kernel's
    // weight sum within one part in 256, and never overflows 32 bits for 8-bit pixels.
    for (size_t r = 0; r < mul.size(); ++r)
    {
        // The triangle 1..r+1..1 adds up to (r + 1) squared, for example 9 at radius 2.
        const double weights = double ((r + 1) * (r + 1));
        EXPECT_NEAR (mul[r] / std::ldexp (1.0, shg[r]) * weights, 1.0, 1.0 / 256.0) << "radius " << r;
        // The tightest case is radius 254: 255 * 65025 * 259 = 4294576125, just below 2 to the
        // power 32.
        EXPECT_LT (255.0 * weights * mul[r], 4294967296.0) << "radius " << r;
    }
}
