/*
 * Evaluates a passive network's gain over a grid of frequencies, in buffers the caller lends. An
 * init call stores the pointers and fills the angular frequencies but leaves the values alone.
 * fillOnes must therefore run before applyPassiveNetwork, which multiplies into them, and
 * toDecibels comes after. Later calls go through the same pointers, so the buffers must stay alive
 * and in place.
 */
#include "plugin/chart/ResponseCurve.h"

#include "plugin/chart/PassiveNetwork.h"

#include <JuceHeader.h>

#include <algorithm>
#include <cmath>

void curveValuesToDecibels (float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float x = values[i];
        const float db = x == 0.0f ? curveFloorDecibels : 20.0f * std::log10 (x);
        // A negative x gives NaN and an infinite x stays infinite; both are caught here. Ordinary
        // values pass: 1 becomes 0 dB and 0.1 becomes -20 dB.
        values[i] = std::isfinite (db) ? db : curveFloorDecibels;
    }
}

void ResponseCurve::initLogGrid (int fmin, int fmax, int count, float* valueBuffer, float* omegaBuffer) noexcept
{
    lowFrequency = fmin;
    highFrequency = fmax;
    pointCount = std::max (0, count);
    values = valueBuffer;
    angularFrequencies = omegaBuffer;

    // Returns before the division by pointCount and before either buffer is touched.
    if (pointCount == 0)
        return;

    const float logMin = std::log10 ((float) fmin);
    // Divides by the count, not count - 1: 20 to 20000 Hz in 3 points gives 20, 200 and 2000. Both
    // limits must be above zero for the logarithms.
    const float step = (std::log10 ((float) fmax) - logMin) / (float) pointCount;
    constexpr double pi = (double) juce::MathConstants<float>::pi;

    for (int i = 0; i < pointCount; ++i)
    {
        const float hz = std::pow (10.0f, logMin + (float) i * step);
        angularFrequencies[i] = (float) (2.0 * (double) hz * pi);
    }
}

void ResponseCurve::initLinearGrid (float sampleRate, int count, float* valueBuffer, float* omegaBuffer) noexcept
{
    lowFrequency = 0;
    highFrequency = (int) sampleRate;
    pointCount = std::max (0, count);
    values = valueBuffer;
    angularFrequencies = omegaBuffer;

    if (pointCount == 0)
        return;

    // With 48000 and 4 points the bins lie at 0, 12000, 24000 and 36000 Hz, so the grid runs on
    // past half the sample rate.
    const float binWidth = sampleRate / (float) pointCount;

    for (int k = 0; k < pointCount; ++k)
        angularFrequencies[k] = (float) k * binWidth * 2.0f * juce::MathConstants<float>::pi;
}

void ResponseCurve::fillOnes() noexcept
{
    std::fill (values, values + pointCount, 1.0f);
}

void ResponseCurve::addConstant (float c) noexcept
{
    for (int i = 0; i < pointCount; ++i)
        values[i] += c;
}

namespace
{
struct Complex
{
    float re, im;
};

/** p(jw) from the powers w^0..w^(n-1): the powers of j cycle 1, j, -1, -j. */
inline Complex evaluateAtJw (const float* c, int n, const float* powers) noexcept
{
    // c[0] is read whatever n is, so a coefficient must exist. For 1 + 2s + 3s^2 at w = 2 the
    // result is re = 1 - 12 = -11, im = 4.
    Complex z { c[0], 0.0f };

    for (int k = 1; k < n; ++k)
    {
        const float t = c[k] * powers[k];

        switch (k & 3)
        {
            case 0: z.re += t; break;
            case 1: z.im += t; break;
            case 2: z.re -= t; break;
            default: z.im -= t; break;
        }
    }

    return z;
}

inline Complex multiply (Complex a, Complex b) noexcept
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}
} // namespace

void ResponseCurve::applyPassiveNetwork (const PassiveNetwork& network) noexcept
{
    if (pointCount <= 0)
        return;

    const auto& za = network.getZA();
    const auto& zb = network.getZB();

    const float* na = za.getNumerator();
    const float* da = za.getDenominator();
    const float* nb = zb.getNumerator();
    const float* db = zb.getDenominator();
    const int nnA = za.getNumeratorCount(), ndA = za.getDenominatorCount();
    const int nnB = zb.getNumeratorCount(), ndB = zb.getDenominatorCount();
    // One table of powers serves all four polynomials, so it is filled to the longest of them; n
    // must not exceed maxCoefficients.
    const int n = std::max ({ nnA, ndA, nnB, ndB, 1 });

    float powers[ImpedanceElement::maxCoefficients];
    powers[0] = 1.0f;

    for (int i = 0; i < pointCount; ++i)
    {
        const float w = angularFrequencies[i];

        for (int k = 1; k < n; ++k)
            powers[k] = powers[k - 1] * w;

        const auto nA = evaluateAtJw (na, nnA, powers);
        const auto dA = evaluateAtJw (da, ndA, powers);
        const auto nB = evaluateAtJw (nb, nnB, powers);
        const auto dB = evaluateAtJw (db, ndB, powers);

        // ZB / (ZA + ZB) with the denominators cleared.
        const auto num = multiply (nB, dA);
        const auto cross = multiply (nA, dB);
        const Complex den { cross.re + num.re, cross.im + num.im };

        // Squares of large floats can leave the float range, so the division is done in double. A
        // zero denominator yields NaN, which toDecibels turns into the floor level.
        const double norm = (double) den.re * den.re + (double) den.im * den.im;
        const double hRe = ((double) num.re * den.re + (double) num.im * den.im) / norm;
        const double hIm = ((double) num.im * den.re - (double) num.re * den.im) / norm;
        const float magnitude = std::sqrt ((float) (hRe * hRe + hIm * hIm));

        // Multiplying into the existing value lets networks be applied one after another. A
        // magnitude of 0.08 leaves the value unchanged, since 0.08 * 12.5 = 1.
        values[i] = magnitude * 12.5f * values[i];
    }
}
