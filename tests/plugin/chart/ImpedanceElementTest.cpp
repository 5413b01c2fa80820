/*
 * Tests impedances stored as a ratio of two polynomials in s, where the index of a coefficient is
 * its power of s. Leaves hold one component value; series, parallel and star elements are built
 * from other elements and keep following them when a value changes. The expected results come from
 * plain complex arithmetic at s = jw, compared with what the probe evaluates from the
 * coefficients.
 */
#include "plugin/chart/ImpedanceElement.h"
#include "support/ChartNetworkProbe.h"

#include <gtest/gtest.h>

#include <vector>

using chart_probe::Cx;
using chart_probe::evaluate;
using Kind = ImpedanceElement::Kind;

namespace
{
std::vector<float> numeratorOf (const ImpedanceElement& e)
{
    // Two pointers can't convert to floats, so these braces pick the iterator range constructor
    // and copy the coefficients.
    return { e.getNumerator(), e.getNumerator() + e.getNumeratorCount() };
}

std::vector<float> denominatorOf (const ImpedanceElement& e)
{
    return { e.getDenominator(), e.getDenominator() + e.getDenominatorCount() };
}

void expectClose (Cx actual, Cx expected, const char* what, double omega)
{
    // The tolerance is relative because the impedances differ by orders of magnitude. An expected
    // value of 0 could never pass the strict comparison.
    EXPECT_LT (std::abs (actual - expected), 1e-5 * std::abs (expected)) << what << " at w=" << omega;
}

const double omegas[] { 2.0, 6.3e2, 1.0e4, 2.2e5 };
} // namespace

TEST (ImpedanceElement, LeavesHoldTheirValueInTheCoefficientOfTheirForm)
{
    ImpedanceElement r, c, l;
    r.makeResistor (470.0f);
    c.makeCapacitor (2.2e-8f);
    l.makeInductor (0.15f);

    EXPECT_EQ (r.getKind(), Kind::Resistor);
    // The three forms are R / 1, 1 / (0 + sC) and (0 + sL) / 1, so a capacitor's value sits in the
    // denominator at index 1 and an inductor's in the numerator.
    EXPECT_EQ (numeratorOf (r), (std::vector<float> { 470.0f }));
    EXPECT_EQ (denominatorOf (r), (std::vector<float> { 1.0f }));
    EXPECT_EQ (numeratorOf (c), (std::vector<float> { 1.0f }));
    EXPECT_EQ (denominatorOf (c), (std::vector<float> { 0.0f, 2.2e-8f }));
    EXPECT_EQ (numeratorOf (l), (std::vector<float> { 0.0f, 0.15f }));
    EXPECT_EQ (denominatorOf (l), (std::vector<float> { 1.0f }));

    // A new value must replace that same coefficient and leave the form alone.
    r.setValue (1000.0f);
    c.setValue (1e-6f);
    l.setValue (2.0f);
    EXPECT_EQ (numeratorOf (r), (std::vector<float> { 1000.0f }));
    EXPECT_EQ (denominatorOf (c), (std::vector<float> { 0.0f, 1e-6f }));
    EXPECT_EQ (numeratorOf (l), (std::vector<float> { 0.0f, 2.0f }));
    EXPECT_FLOAT_EQ (r.getValue(), 1000.0f);
    EXPECT_FLOAT_EQ (c.getValue(), 1e-6f);
    EXPECT_FLOAT_EQ (l.getValue(), 2.0f);
}

TEST (ImpedanceElement, CompositesMatchComplexArithmeticAndCarryTheirCoefficientCounts)
{
    ImpedanceElement r, c, l, rl, rc, lc, lcParR;
    r.makeResistor (330.0f);
    c.makeCapacitor (4.7e-7f);
    l.makeInductor (0.05f);
    rl.makeParallel (r, l);
    rc.makeSeries (r, c);
    lc.makeSeries (l, c);
    lcParR.makeParallel (lc, r);

    EXPECT_EQ (lc.getNumeratorCount(), 3);   // 1 + s^2 LC
    EXPECT_EQ (lc.getDenominatorCount(), 2); // sC
    // (L + C) || R works out as R(1 + s^2 LC) / (1 + sRC + s^2 LC), with three coefficients on
    // each side.
    EXPECT_EQ (lcParR.getNumeratorCount(), 3);
    EXPECT_EQ (lcParR.getDenominatorCount(), 3);

    for (double w : omegas)
    {
        const Cx s (0.0, w);
        // The casts from float make the expected value use the same rounded component values as
        // the element, so the comparison measures just the arithmetic.
        const Cx zr = 330.0, zc = 1.0 / (s * (double) 4.7e-7f), zl = s * (double) 0.05f;
        expectClose (evaluate (rl, w), zr * zl / (zr + zl), "R || L", w);
        expectClose (evaluate (rc, w), zr + zc, "R + C", w);
        expectClose (evaluate (lc, w), zl + zc, "L + C", w);
        expectClose (evaluate (lcParR, w), (zl + zc) * zr / (zl + zc + zr), "(L + C) || R", w);
    }
}

TEST (ImpedanceElement, StarArmsAreTheDeltaToStarConversionAndFollowEveryArm)
{
    ImpedanceElement rq1, lq, q, p, r;
    ImpedanceElement y0, y1, y2, top;
    p.makeCapacitor (1e-6f);
    rq1.makeResistor (220.0f);
    lq.makeInductor (0.01f);
    q.makeSeries (rq1, lq);
    r.makeResistor (1500.0f);
    // Each output is the product of two arms over the sum of all three: Y0 from p and r, Y1 from p
    // and q, Y2 from q and r.
    ImpedanceElement::makeStar (p, q, r, y0, y1, y2);
    // Sits on top of two star outputs, to show that a change travels on past the star.
    top.makeSeries (y0, y2);

    for (auto* arm : { &p, &q, &r })
    {
        // The arms keep pointers to the outputs, so y0, y1 and y2 must stay at their addresses.
        // All three are needed, because every arm is part of the common sum.
        EXPECT_EQ (arm->getDependant (0), &y0);
        EXPECT_EQ (arm->getDependant (1), &y1);
        EXPECT_EQ (arm->getDependant (2), &y2);
    }

    // Takes all the component values as arguments, so the same comparison can be repeated after
    // each change.
    auto check = [&] (double cp, double rq, double lqH, double rr) {
        for (double w : omegas)
        {
            const Cx s (0.0, w);
            const Cx zp = 1.0 / (s * cp), zq = rq + s * lqH, zr = rr;
            const Cx sum = zp + zq + zr;
            expectClose (evaluate (y0, w), zp * zr / sum, "Y0", w);
            expectClose (evaluate (y1, w), zp * zq / sum, "Y1", w);
            expectClose (evaluate (y2, w), zq * zr / sum, "Y2", w);
            expectClose (evaluate (top, w), (zp * zr + zq * zr) / sum, "Y0 + Y2", w);
        }
    };

    check ((double) 1e-6f, 220.0, (double) 0.01f, 1500.0);

    // A leaf two levels below the star reaches every arm and what sits above them.
    lq.setValue (0.5f);
    check ((double) 1e-6f, 220.0, 0.5, 1500.0);
    p.setValue (3.3e-8f);
    r.setValue (10.0f);
    check ((double) 3.3e-8f, 220.0, 0.5, 10.0);
}

TEST (ImpedanceElement, AnElementUsedByTwoCompositesUpdatesBoth)
{
    ImpedanceElement shared, a, b, series, parallel;
    shared.makeResistor (100.0f);
    a.makeResistor (50.0f);
    b.makeResistor (300.0f);
    series.makeSeries (shared, a);
    parallel.makeParallel (shared, b);

    // Both composites must follow this one change: the series goes from 150 to 250 ohms and the
    // parallel from 75 to 120. With resistors alone the frequency passed below makes no
    // difference.
    shared.setValue (200.0f);

    EXPECT_NEAR (evaluate (series, 1.0).real(), 250.0, 1e-3);
    EXPECT_NEAR (evaluate (parallel, 1.0).real(), 200.0 * 300.0 / 500.0, 1e-3);
}
