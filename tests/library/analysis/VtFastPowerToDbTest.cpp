/*
 * Compares a fast conversion from power to decibels with a double precision log10. Chosen edge
 * values come first, then a sweep over the bit patterns of the normal floats, and last the inputs
 * for which the caller's silence value is returned.
 */
#include "library/analysis/VtFastPowerToDb.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
constexpr float silence = -400.0f;
constexpr double claimedAccuracyDb = 1.0e-4;

double referenceDb (float power) { return 10.0 * std::log10 ((double) power); }

// Copies the bytes, since reading an integer through a float pointer would break the aliasing
// rules.
float fromBits (juce::uint32 bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}
} // namespace

TEST (VtFastPowerToDb, MatchesLog10AtTheEdgesOfItsMantissaSplit)
{
    struct Case
    {
        const char* what;
        float power;
    };
    // The two split cases are neighbouring floats around the square root of one half, so they
    // differ only in the last bit.
    const Case cases[] {
        { "one", 1.0f },
        { "just below the centring split", fromBits (0x3f3504f3u) },
        { "just above the centring split", fromBits (0x3f3504f4u) },
        { "square root of two", 1.41421354f },
        { "largest mantissa", fromBits (0x3fffffffu) },
        { "ten", 10.0f },
        { "a typical bin", 3.7e-7f },
        { "smallest normal", std::numeric_limits<float>::min() },
        { "largest finite", std::numeric_limits<float>::max() },
    };

    for (auto& c : cases)
        EXPECT_NEAR (juce::vtFastPowerToDb (c.power, silence), referenceDb (c.power), claimedAccuracyDb)
            << c.what << ": power " << c.power;
}

TEST (VtFastPowerToDb, StaysWithinItsAccuracyOverEveryBinade)
{
    // A stride prime to the mantissa width visits every exponent and many mantissas.
    double worst = 0.0;
    float worstPower = 0.0f;

    // Runs from the smallest normal float up to, but not including, the pattern of infinity: about
    // 520,000 powers.
    for (juce::uint64 bits = 0x00800000u; bits < 0x7f800000u; bits += 4099)
    {
        const auto power = fromBits ((juce::uint32) bits);
        const auto error = std::abs (juce::vtFastPowerToDb (power, silence) - referenceDb (power));

        if (error > worst)
        {
            worst = error;
            worstPower = power;
        }
    }

    EXPECT_LE (worst, claimedAccuracyDb) << "worst at power " << worstPower;
}

TEST (VtFastPowerToDb, PowersThatAreNotPositiveAndFiniteAreSilence)
{
    struct Case
    {
        const char* what;
        float power;
    };
    const Case cases[] {
        { "zero", 0.0f },
        { "negative zero", -0.0f },
        { "negative", -1.0f },
        { "infinite", std::numeric_limits<float>::infinity() },
        { "negative infinite", -std::numeric_limits<float>::infinity() },
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
    };

    for (auto& c : cases)
        EXPECT_EQ (juce::vtFastPowerToDb (c.power, silence), silence) << c.what;

    // Subnormal powers are below every level a view shows, not silence.
    const auto subnormal = juce::vtFastPowerToDb (std::numeric_limits<float>::denorm_min(), silence);
    // The smallest subnormal is really at about -448.5 dB. The function places it just below the
    // smallest normal power, which is at -379.3 dB, so the result still stays above the silence
    // value.
    EXPECT_GT (subnormal, -383.0f);
    EXPECT_LT (subnormal, -379.0f);
}
