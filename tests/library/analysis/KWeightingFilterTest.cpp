/*
 * Checks the K-weighting filter by its coefficients, by the gain it gives a sine and by the way
 * its state dies out. Each test sets the sample rate first, then lets processBlock filter a buffer
 * in place.
 */
#include "library/analysis/KWeightingFilter.h"

#include <gtest/gtest.h>
#include <JuceHeader.h>
#include <cmath>
#include <vector>

using juce::KWeightingFilter;

namespace
{
// Runs two seconds of sine and compares the energy of the second half only, so the filter's
// start-up does not count: at 48 kHz that is samples 48000 to 95999. The sums are of squares,
// hence 10 log10 and not 20.
double settledGainDb (double frequency, double rate)
{
    KWeightingFilter f;
    f.setSampleRate (rate);
    const auto n = (int) (2 * rate);
    std::vector<float> x ((size_t) n);

    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));

    // processBlock overwrites x, so the input is kept for the comparison.
    const auto in = x;
    f.processBlock (x.data(), n);

    double inSum = 0, outSum = 0;
    for (int i = n / 2; i < n; ++i)
    {
        inSum += (double) in[(size_t) i] * in[(size_t) i];
        outSum += (double) x[(size_t) i] * x[(size_t) i];
    }

    return 10.0 * std::log10 (outSum / inSum);
}
}

TEST (KWeightingFilter, At48kHzHoldsThePublishedCoefficientsInSinglePrecision)
{
    KWeightingFilter f;
    f.setSampleRate (48000.0);

    EXPECT_EQ (f.highPass.b0, 1.0);
    EXPECT_EQ (f.highPass.b1, -2.0);
    // The float literal widened to double matches exactly only if the filter rounded its
    // coefficient to single precision too.
    EXPECT_EQ (f.highPass.a1, (double) -1.99004745483f);
    EXPECT_EQ (f.highPass.a2, (double) 0.99007225036f);
    EXPECT_EQ (f.shelf.b0, (double) 1.53512485958f);
    EXPECT_EQ (f.shelf.b1, (double) -2.69169618940f);
    EXPECT_EQ (f.shelf.b2, (double) 1.19839281085f);
    EXPECT_EQ (f.shelf.a1, (double) -1.69065929318f);
    EXPECT_EQ (f.shelf.a2, (double) 0.73248077421f);
}

TEST (KWeightingFilter, OtherRatesAreDesignedToTheSameResponse)
{
    KWeightingFilter f;
    f.setSampleRate (44100.0);

    EXPECT_NEAR (f.highPass.b0, 0.999560058, 1e-8);
    EXPECT_NEAR (f.highPass.a1, -1.98916972, 1e-8);
    EXPECT_NEAR (f.shelf.b0, 1.53084123, 1e-7);
    EXPECT_NEAR (f.shelf.a2, 0.712595403, 1e-8);
    EXPECT_EQ (f.shelf.b0, (double) (float) f.shelf.b0) << "coefficients are held in single precision";
}

TEST (KWeightingFilter, ASettledSineIsWeightedAsTheStandardCurve)
{
    struct Case
    {
        double rate, frequency, gainDb;
    };

    // 1 kHz and 10 kHz each appear at two rates with one expected gain, so a response that shifted
    // with the rate would fail.
    for (auto c : { Case { 48000, 1000, 0.698 }, Case { 48000, 100, -1.133 },
                    Case { 48000, 10000, 4.042 }, Case { 48000, 20, -13.275 },
                    Case { 44100, 1000, 0.698 }, Case { 96000, 10000, 4.042 } })
        EXPECT_NEAR (settledGainDb (c.frequency, c.rate), c.gainDb, 0.01)
            << c.frequency << " Hz at " << c.rate << " Hz";
}

TEST (KWeightingFilter, SilenceDecaysToExactRest)
{
    KWeightingFilter f;
    f.setSampleRate (48000.0);
    std::vector<float> x (4800, 0.0f);
    x[0] = 1.0f;
    // Ten samples after the impulse the state must still be ringing, or the later check would
    // prove nothing.
    f.processBlock (x.data(), 10);
    EXPECT_FALSE (f.isAtRest());

    // At most 100 blocks of 4800 samples, 10 s at 48 kHz, so a state that never settles fails
    // instead of looping forever. The block is cleared each time because it holds the filter's
    // last output.
    for (int i = 0; i < 100 && ! f.isAtRest(); ++i)
    {
        std::fill (x.begin(), x.end(), 0.0f);
        f.processBlock (x.data(), (int) x.size());
    }

    EXPECT_TRUE (f.isAtRest()) << "tiny state values are flushed, so silence ends in zeros";
}
