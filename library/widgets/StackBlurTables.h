#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace juce
{

// The stack blur's lookup tables, indexed by radius 0..254: a blur sum over
// (radius + 1)^2 weights is divided by multiplying with stackBlurMultipliers
// and shifting right by stackBlurShifts. The shift keeps each multiplier in
// (256, 512]; the multiplier is 2^shift / (radius + 1)^2 rounded up.
namespace stackBlurDetail
{
constexpr std::uint32_t stackBlurShift (int radius)
{
    const auto weights = (std::uint32_t) ((radius + 1) * (radius + 1));
    std::uint32_t log2 = 0;
    while ((2u << log2) <= weights)
        ++log2;
    return 9 + log2;
}

constexpr std::array<std::uint8_t, 255> makeStackBlurShifts()
{
    std::array<std::uint8_t, 255> table {};
    for (int r = 0; r < 255; ++r)
        table[(std::size_t) r] = (std::uint8_t) stackBlurShift (r);
    return table;
}

constexpr std::array<std::uint16_t, 255> makeStackBlurMultipliers()
{
    std::array<std::uint16_t, 255> table {};
    for (int r = 0; r < 255; ++r)
    {
        const auto weights = (std::uint32_t) ((r + 1) * (r + 1));
        table[(std::size_t) r] = (std::uint16_t) (((1u << stackBlurShift (r)) + weights - 1) / weights);
    }
    return table;
}
}

inline constexpr std::array<std::uint16_t, 255> stackBlurMultipliers = stackBlurDetail::makeStackBlurMultipliers();
inline constexpr std::array<std::uint8_t, 255> stackBlurShifts = stackBlurDetail::makeStackBlurShifts();

} // namespace juce
