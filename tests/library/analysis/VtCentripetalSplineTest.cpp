/*
 * Checks a spline that interpolates between the middle two of four points, in an exact and a fast
 * variant. Single evaluations are compared with fixed values, then the windowed form, which
 * carries distances from one window to the next, is compared with evaluations made from scratch.
 * The last test bounds the error of the approximate power function.
 */
#include "library/analysis/VtCentripetalSpline.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using juce::VtCentripetalSpline;

TEST (VtCentripetalSpline, BothVariantsThroughFourPoints)
{
    struct Case
    {
        float alpha;
        bool fast;
        float x;
        float expected;
    };

    // The segment runs from x = 10 to x = 20. Outside it the nearer end's value holds: x = 5 gives
    // 50 and x = 25 gives 80.
    const Case cases[] = {
        // clang-format off
        { 0.5f, false, 12.0f, 53.0227f }, { 0.5f, false, 15.0f, 64.8315f }, { 0.5f, false, 18.0f, 76.7616f },
        { 0.2f, true,  12.0f, 52.2690f }, { 0.2f, true,  15.0f, 63.8143f }, { 0.2f, true,  18.0f, 76.2133f },
        { 0.5f, false, 10.0f, 50.0f },    { 0.5f, false, 5.0f,  50.0f },    { 0.5f, false, 25.0f, 80.0f },
        // clang-format on
    };

    const juce::Point<float> p0 { 0, 100 }, p1 { 10, 50 }, p2 { 20, 80 }, p3 { 30, 60 };

    for (const auto& c : cases)
        EXPECT_NEAR (VtCentripetalSpline::at (p0, p1, p2, p3, c.x, c.alpha, c.fast), c.expected, 2.0e-4f)
            << "alpha " << c.alpha << " at x " << c.x;

    // Coincident points give a NaN inside: the left column's value stands in.
    const juce::Point<float> same { 10, 50 };
    const auto y = VtCentripetalSpline::at ({ 10, std::numeric_limits<float>::infinity() }, same, { 20, 80 }, { 30, 60 }, 15.0f, 0.5f, false);
    EXPECT_FALSE (std::isnan (y));
}

// A pass reuses the distances of the window before; whatever the walk (every
// window, gaps, a restart), each segment must equal one made from scratch.
TEST (VtCentripetalSpline, WindowsGiveTheSegmentsOfAFreshComputation)
{
    const std::vector<juce::Point<float>> columns { { 0, 100 }, { 4, 40 }, { 9, 90 }, { 15, 15 }, { 22, 60 }, { 30, 30 }, { 39, 75 }, { 49, 50 } };

    struct Walk
    {
        const char* name;
        float alpha;
        bool fast;
        std::vector<int> windows;
    };

    // The gap from window 0 to 2 and the jump back from 3 to 0 are the cases where the distances
    // kept from the previous call belong to other columns and must not be reused.
    for (const auto& walk : { Walk { "every window, exact", VtCentripetalSpline::exactAlpha, false, { 0, 1, 2, 3, 4 } },
                              Walk { "every window, fast", VtCentripetalSpline::fastAlpha, true, { 0, 1, 2, 3, 4 } },
                              Walk { "with gaps", VtCentripetalSpline::exactAlpha, false, { 0, 2, 3, 4 } },
                              Walk { "restarted", VtCentripetalSpline::fastAlpha, true, { 2, 3, 0, 1 } } })
    {
        VtCentripetalSpline::Windows windows (walk.alpha, walk.fast);

        for (auto w : walk.windows)
        {
            const auto i = (size_t) w;
            // Window w takes columns w to w + 3, so eight columns give the five windows 0 to 4.
            // The segment covers only the middle pair: 4 to 9 for window 0.
            const auto segment = windows.make (w, columns[i], columns[i + 1], columns[i + 2], columns[i + 3]);

            for (auto share : { 0.25f, 0.5f, 0.75f })
            {
                const auto x = columns[i + 1].x + share * (columns[i + 2].x - columns[i + 1].x);
                EXPECT_FLOAT_EQ (segment.at (x), VtCentripetalSpline::at (columns[i], columns[i + 1], columns[i + 2], columns[i + 3],
                                                                          x, walk.alpha, walk.fast))
                    << walk.name << ", window " << w << ", x " << x;
            }
        }
    }
}

TEST (VtCentripetalSpline, FastPowerStaysWithinAFewPerCent)
{
    // The ratio to std::pow is tested, so the 6 % limit is relative and means the same for 0.01 as
    // for a million.
    for (auto v : { 0.01, 0.5, 1.0, 2.0, 100.0, 1.0e6 })
        for (auto e : { 0.1, 0.25 })
            EXPECT_NEAR (VtCentripetalSpline::fastPow (v, e) / std::pow (v, e), 1.0, 0.06) << v << " ^ " << e;
}
