#pragma once

#include <JuceHeader.h>
#include <cstring>

namespace juce
{

/** 10 log10 (power) in dB for a spectrum's bin powers, within 1e-4 dB of
    std::log10 over every normal positive float; a power that is not a positive
    finite number gives silenceDb. Subnormal powers (below 1.2e-38, under
    -379 dB) read as about -382 dB: far below any level a view shows.

    Works on the float's bits without branches, so a loop over a spectrum
    vectorises; libm's log10 would cost more than the FFT that made the bins.
*/
forcedinline float vtFastPowerToDb (float power, float silenceDb) noexcept
{
    uint32 bits;
    std::memcpy (&bits, &power, sizeof (bits));

    // Mantissa centred on 1 (0.707 to 1.414) so the atanh series converges fast.
    const uint32 mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
    const auto high = (uint32) (mantissaBits > 0x3fb504f3u);
    const uint32 centredBits = mantissaBits - (high << 23);
    float m;
    std::memcpy (&m, &centredBits, sizeof (m));
    const auto exponent = (float) ((int) ((bits >> 23) & 0xffu) - 127 + (int) high);

    const auto t = (m - 1.0f) / (m + 1.0f);
    const auto t2 = t * t;
    const auto lnM = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (0.2f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));
    const auto db = 4.34294482f * (exponent * 0.693147181f + lnM); // never below -383 dB

    // Zero, negative, infinite and NaN powers select silence, without a branch.
    const auto asInt = (int32) bits;
    const uint32 keep = 0u - (uint32) ((asInt > 0) & (asInt < 0x7f800000));
    uint32 dbBits, silenceBits;
    std::memcpy (&dbBits, &db, sizeof (dbBits));
    std::memcpy (&silenceBits, &silenceDb, sizeof (silenceBits));
    const uint32 resultBits = (dbBits & keep) | (silenceBits & ~keep);
    float result;
    std::memcpy (&result, &resultBits, sizeof (result));
    return result;
}

} // namespace juce
