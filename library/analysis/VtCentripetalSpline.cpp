/*
 * Builds a cubic Hermite curve between the two middle points of a four-point window. Each step
 * between neighbouring points gets a length, their distance raised to alpha, and the three lengths
 * weight the slopes at both ends. Windows::make hands the lengths to a Segment and keeps them for
 * the next window, while the static at does the same work for a single x and keeps nothing.
 */
#include "library/analysis/VtCentripetalSpline.h"

#include <cmath>
#include <cstring>

namespace juce
{

VtCentripetalSpline::Segment::Segment (Point<float> p0, Point<float> p1, Point<float> p2, Point<float> p3,
                                       double d01, double d12, double d23) noexcept
    : x1 (p1.x), y1 (p1.y), x2 (p2.x), y2 (p2.y)
{
    // Each end slope mixes the two adjoining chord slopes, the shorter step weighing more;
    // multiplying by d12 rescales it to the 0 to 1 range of t.
    const auto m1 = ((p1.y - p0.y) / d01 * d12 + (p2.y - p1.y) / d12 * d01) / (d01 + d12);
    const auto m2 = ((p3.y - p2.y) / d23 * d12 + (p2.y - p1.y) / d12 * d23) / (d23 + d12);
    tangent1 = (float) (d12 * m1);
    tangent2 = (float) (d12 * m2);
}

float VtCentripetalSpline::Segment::at (float x) const noexcept
{
    if (x1 >= x)
        return y1;

    if (x >= x2)
        return y2;

    const auto t = (x - x1) / (x2 - x1);
    const auto t2 = t * t, t3 = t2 * t;
    const auto y = (2.0f * t3 - 3.0f * t2 + 1.0f) * y1 + (t3 - 2.0f * t2 + t) * tangent1 + (3.0f * t2 - 2.0f * t3) * y2 + (t3 - t2) * tangent2;

    return std::isnan (y) ? y1 : y;
}

VtCentripetalSpline::Segment VtCentripetalSpline::Windows::make (int window, Point<float> p0, Point<float> p1,
                                                                 Point<float> p2, Point<float> p3) noexcept
{
    // Reuse is right only if p0, p1 and p2 are the previous call's p1, p2 and p3, unchanged.
    if (window == lastWindow + 1)
    {
        d01 = d12;
        d12 = d23;
    }
    else
    {
        d01 = distance (p0, p1, alpha, fastPower);
        d12 = distance (p1, p2, alpha, fastPower);
    }

    d23 = distance (p2, p3, alpha, fastPower);
    lastWindow = window;
    return { p0, p1, p2, p3, d01, d12, d23 };
}

double VtCentripetalSpline::distance (Point<float> a, Point<float> b, float alpha, bool fastPower) noexcept
{
    // The floor keeps coincident points from giving a zero step, which the tangents divide by.
    const auto squared = jmax (1.0e-7, (double) a.getDistanceSquaredFrom (b));

    if (fastPower)
        return fastPow (squared, alpha * 0.5);

    // The exact power of the 0.5 variant, without pow's cost.
    return alpha == exactAlpha ? std::sqrt (std::sqrt (squared)) : std::pow (squared, alpha * 0.5);
}

double VtCentripetalSpline::fastPow (double v, double e) noexcept
{
    // Scales the exponent bits.
    int64 bits;
    std::memcpy (&bits, &v, sizeof (bits));
    // v must be positive. Only the high word is scaled and the low word becomes zero, so e = 1
    // returns v with its low 32 bits cleared.
    const auto high = (int32) (bits >> 32);
    const auto newHigh = (int32) ((double) (high - 1072632447) * e + 1072632447.0);
    bits = (int64) ((uint64) (uint32) newHigh << 32);
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

float VtCentripetalSpline::at (Point<float> p0, Point<float> p1, Point<float> p2, Point<float> p3,
                               float x, float alpha, bool fastPower) noexcept
{
    return Segment (p0, p1, p2, p3, distance (p0, p1, alpha, fastPower), distance (p1, p2, alpha, fastPower),
                    distance (p2, p3, alpha, fastPower))
        .at (x);
}

} // namespace juce
