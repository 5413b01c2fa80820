/*
 * Compares the network's two impedance halves, ZA and ZB, with a reference calculation of the same
 * circuit. Setting a leaf's value updates the coefficients of the halves it belongs to, and the
 * tests read those coefficients either directly or through the gain they produce. Exact comparison
 * of coefficients shows which halves moved, while comparison with the reference shows that they
 * moved to the right place. The last test checks that copied and assigned networks stay wired to
 * their own leaves.
 */
#include "plugin/chart/PassiveNetwork.h"
#include "support/ChartNetworkProbe.h"

#include <gtest/gtest.h>

#include <vector>

using chart_probe::Cx;
using N = PassiveNetwork;

namespace
{
using Kind = ImpedanceElement::Kind;

// Joins the numerator and then the denominator into one vector, so that two halves can be compared
// exactly with == and a change in either part shows up.
std::vector<float> coefficientsOf (const ImpedanceElement& e)
{
    std::vector<float> all (e.getNumerator(), e.getNumerator() + e.getNumeratorCount());
    all.insert (all.end(), e.getDenominator(), e.getDenominator() + e.getDenominatorCount());
    return all;
}

// The tolerance is relative to the size of the reference impedance, so one limit of 1e-4 serves at
// every frequency although the impedance varies along the way. The reference reads the same
// network, so this works for whatever leaf values are set at the time.
void expectHalvesMatchCircuit (const PassiveNetwork& net)
{
    for (double hz : { 10.0, 47.0, 300.0, 3000.0, 12000.0, 35000.0 })
    {
        const double w = chart_probe::twoPi * hz;
        const auto ref = chart_probe::referenceHalves (net, w);
        const Cx za = chart_probe::evaluate (net.getZA(), w);
        const Cx zb = chart_probe::evaluate (net.getZB(), w);
        EXPECT_LT (std::abs (za - ref.za), 1e-4 * std::abs (ref.za)) << "ZA at " << hz << " Hz";
        EXPECT_LT (std::abs (zb - ref.zb), 1e-4 * std::abs (ref.zb)) << "ZB at " << hz << " Hz";
    }
}
} // namespace

TEST (PassiveNetwork, StartsWithTheUnitsComponentsAndHalvesOfDegreeFourAndThree)
{
    const struct
    {
        int leaf;
        Kind kind;
        float value;
    } leaves[] {
        { N::E0, Kind::Resistor, 20001.0f },
        { N::E1, Kind::Resistor, 1.0f },
        { N::E2, Kind::Capacitor, 1.44e-8f },
        { N::E3, Kind::Inductor, 0.175f },
        { N::E4, Kind::Resistor, 1.0f },
        { N::E5, Kind::Resistor, 100.0f },
        { N::E6, Kind::Resistor, 2107.0f },
        { N::E7, Kind::Resistor, 1.0f },
        { N::E8, Kind::Resistor, 150.0f },
        { N::E9, Kind::Capacitor, 1.27e-7f },
        { N::E10, Kind::Resistor, 1.0f },
        { N::E11, Kind::Capacitor, 4.7e-8f },
        { N::E12, Kind::Resistor, 2000.0f },
        { N::E13, Kind::Capacitor, 1e-6f },
        { N::E14, Kind::Resistor, 1.0f },
        { N::E15, Kind::Resistor, 20000.0f },
    };

    const PassiveNetwork net;

    for (const auto& l : leaves)
    {
        // The static initial value is checked beside the live element, so the two cannot drift
        // apart unnoticed.
        const auto& e = net.element ((N::Element) l.leaf);
        EXPECT_EQ (e.getKind(), l.kind) << "E" << l.leaf;
        EXPECT_FLOAT_EQ (e.getValue(), l.value) << "E" << l.leaf;
        EXPECT_FLOAT_EQ (N::getInitialValue (l.leaf), l.value) << "E" << l.leaf;
    }

    // A polynomial of degree n has n + 1 coefficients: five for degree four and four for degree
    // three.
    EXPECT_EQ (net.getZA().getNumeratorCount(), 5);
    EXPECT_EQ (net.getZA().getDenominatorCount(), 5);
    EXPECT_EQ (net.getZB().getNumeratorCount(), 4);
    EXPECT_EQ (net.getZB().getDenominatorCount(), 4);
}

TEST (PassiveNetwork, HalvesAreTheCircuitsImpedancesForAnyComponentValues)
{
    PassiveNetwork net;
    expectHalvesMatchCircuit (net);

    // Values far from the initial ones, so that a miswired branch cannot hide behind a 1-ohm leaf.
    const float scrambled[N::numLeaves] { 5000.0f, 9000.0f, 3.3e-9f, 0.04f, 4700.0f, 100.0f, 900.0f, 1200.0f,
                                          150.0f, 4.4e-8f, 80000.0f, 1.0e-8f, 2000.0f, 2.2e-7f, 15000.0f, 20000.0f };
    for (int i = 0; i < N::numLeaves; ++i)
        net.leaf (i).setValue (scrambled[i]);

    expectHalvesMatchCircuit (net);
}

TEST (PassiveNetwork, UntouchedNetworkIsFlatJustBelowUnity)
{
    const PassiveNetwork net;

    // The initial resonator droops by 4e-5 towards 35 kHz (so does the circuit in double):
    // flat to four figures, not to the 3e-5 that the knob-zero settings keep.
    for (float hz = 10.0f; hz <= 35000.0f; hz *= 1.01f)
    {
        EXPECT_NEAR (chart_probe::passiveGainAt (net, hz), 0.9975f, 5e-5f) << hz << " Hz";
        EXPECT_NEAR (chart_probe::passiveDbAt (net, hz), chart_probe::referenceGainDb (net, hz), 1e-4) << hz << " Hz";
    }

    // 20 * log10 (0.9975) is about -0.0217 dB, which lies within the tolerance around -0.022.
    EXPECT_NEAR (chart_probe::passiveDbAt (net, 1000.0f), -0.022f, 0.0005f);
}

TEST (PassiveNetwork, ALeafMovesOnlyTheHalvesItSitsIn)
{
    // Input-arm leaves feed ZA only, the low-boost shunt ZB only, the star's delta both.
    const struct
    {
        int leaf;
        bool movesZA, movesZB;
    } cases[] {
        { N::E0, true, false },
        { N::E1, true, false },
        { N::E2, true, false },
        { N::E3, true, false },
        { N::E4, true, false },
        { N::E5, true, false },
        { N::E6, true, true },
        { N::E7, true, true },
        { N::E8, true, true },
        { N::E9, true, true },
        { N::E10, true, true },
        { N::E11, true, true },
        { N::E12, true, true },
        { N::E15, true, true },
        { N::E13, false, true },
        { N::E14, false, true },
    };

    for (const auto& c : cases)
    {
        // A new network for each leaf keeps an earlier change from showing up in a later
        // comparison.
        PassiveNetwork net;
        const auto za = coefficientsOf (net.getZA());
        const auto zb = coefficientsOf (net.getZB());

        // Tripling moves the value far enough to alter the single-precision coefficients. For the
        // half that must not move, even a difference in the last bit would fail the exact
        // comparison.
        net.leaf (c.leaf).setValue (net.element ((N::Element) c.leaf).getValue() * 3.0f);

        EXPECT_EQ (coefficientsOf (net.getZA()) != za, c.movesZA) << "E" << c.leaf;
        EXPECT_EQ (coefficientsOf (net.getZB()) != zb, c.movesZB) << "E" << c.leaf;
    }
}

TEST (PassiveNetwork, CopiesAreIndependentAndKeepTheirStructure)
{
    PassiveNetwork original;
    // One leaf is moved away from its initial value first, so a copy that fell back to the initial
    // values would be noticed.
    original.leaf (N::E14).setValue (19969.0f);

    PassiveNetwork copy (original);
    EXPECT_EQ (coefficientsOf (copy.getZB()), coefficientsOf (original.getZB()));

    // The copy's leaves still drive the copy's own halves, not the original's.
    copy.leaf (N::E10).setValue (199681.0f);
    EXPECT_NE (coefficientsOf (copy.getZA()), coefficientsOf (original.getZA()));
    EXPECT_FLOAT_EQ (original.element (N::E10).getValue(), 1.0f);
    expectHalvesMatchCircuit (copy);

    PassiveNetwork assigned;
    assigned = copy;
    EXPECT_EQ (coefficientsOf (assigned.getZA()), coefficientsOf (copy.getZA()));
    // Changing a leaf after the assignment shows that the assigned network recalculates its own
    // halves, and the check on the copy's E6 shows that the source keeps its 2107 ohms.
    assigned.leaf (N::E6).setValue (1.0f);
    expectHalvesMatchCircuit (assigned);
    EXPECT_FLOAT_EQ (copy.element (N::E6).getValue(), 2107.0f);
}
