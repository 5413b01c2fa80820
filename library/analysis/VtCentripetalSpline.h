#pragma once

#include <JuceHeader.h>

namespace juce
{

/** Centripetal Catmull-Rom interpolation through the analyser's columns.

    A window is four consecutive columns p0..p3; its segment gives a y for any
    x between p1 and p2 (p1's y left of it, p2's y right of it, and p1's y where
    coincident points make the arithmetic NaN). The fast variant, for alpha 0.2,
    takes an approximate power: a few per cent off, much cheaper. Building a
    frame walks the windows in order, so Windows keeps the last three distances
    and a window that follows the previous one costs one power, not three.
*/
class VtCentripetalSpline
{
public:
    static constexpr float exactAlpha = 0.5f, fastAlpha = 0.2f;

    /** One window, computed once and evaluated for every x between its two middle columns. */
    struct Segment
    {
        Segment (Point<float> p0, Point<float> p1, Point<float> p2, Point<float> p3,
                 double d01, double d12, double d23) noexcept;

        float at (float x) const noexcept;

        float x1 = 0, y1 = 0, x2 = 0, y2 = 0, tangent1 = 0, tangent2 = 0;
    };

    /** Windows of one pass, made in column order. */
    class Windows
    {
    public:
        Windows (float a, bool fast) noexcept : alpha (a), fastPower (fast) {}

        /** The segment of window index (p0..p3); reuses two distances when it follows the last one made. */
        Segment make (int window, Point<float> p0, Point<float> p1, Point<float> p2, Point<float> p3) noexcept;

    private:
        const float alpha;
        const bool fastPower;
        int lastWindow = -10;
        double d01 = 0, d12 = 0, d23 = 0;
    };

    /** The spline through p0..p3 evaluated at x, in one call. */
    static float at (Point<float> p0, Point<float> p1, Point<float> p2, Point<float> p3,
                     float x, float alpha, bool fastPower) noexcept;

    /** The spline's parameter step between two columns. */
    static double distance (Point<float> a, Point<float> b, float alpha, bool fastPower) noexcept;

    /** v to the power e from the double's exponent bits: a few per cent off, cheap. */
    static double fastPow (double v, double e) noexcept;
};

} // namespace juce
