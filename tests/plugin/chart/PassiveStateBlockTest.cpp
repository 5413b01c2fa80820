/*
 * Checks how knob and switch settings become component values in the passive network, and what
 * response results. Each setter of the state block changes a small set of leaves, and the network
 * then recalculates its halves from them. The tests follow that path: first the taper and the leaf
 * values, then which leaves each control may touch, and finally the levels in decibels against
 * known figures and against a double-precision reference. Most tests start from a new state, so
 * results depend on the settings made there and not on earlier cases.
 */
#include "plugin/chart/PassiveStateBlock.h"
#include "support/ChartNetworkProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

using N = PassiveNetwork;

namespace
{
float leafValue (const PassiveStateBlock& state, int leaf)
{
    return state.getNetwork().element ((N::Element) leaf).getValue();
}

// Returns the indices of the leaves whose values differ at all between two states. The comparison
// is exact, which works because both states start out identical and a leaf that no setter touched
// keeps the same bits.
std::set<int> movedLeaves (const PassiveStateBlock& before, const PassiveStateBlock& after)
{
    std::set<int> moved;
    for (int i = 0; i < N::numLeaves; ++i)
        if (leafValue (before, i) != leafValue (after, i))
            moved.insert (i);
    return moved;
}

const float loHzPositions[] { 20.0f, 30.0f, 60.0f, 100.0f };
const float hiBoostPositions[] { 3000.0f, 4000.0f, 5000.0f, 6000.0f, 8000.0f, 10000.0f, 12000.0f, 16000.0f, 20000.0f, 28000.0f };
const float hiCutPositions[] { 5000.0f, 10000.0f, 20000.0f };
} // namespace

TEST (PassiveStateBlock, KnobTaperIsLinearThenFollowsTheFittedQuintic)
{
    EXPECT_EQ (knobTaper (0.0f), 0.0f);
    EXPECT_EQ (knobTaper (50.0f), 50.0f);
    EXPECT_EQ (knobTaper (79.0f), 79.0f);

    // nextafter gives the first float above 79, so the first row pins the small step at the join,
    // from 79 to 79.32. The last row has no tolerance: full travel must give exactly 256.
    const struct
    {
        float v, expected, tolerance;
    } quintic[] {
        { std::nextafter (79.0f, 100.0f), 79.32f, 0.005f },
        { 80.0f, 84.22f, 0.005f },
        { 90.0f, 146.93f, 0.005f },
        { 100.0f, 256.0f, 0.0f },
    };

    for (const auto& c : quintic)
        EXPECT_NEAR (knobTaper (c.v), c.expected, c.tolerance) << "v=" << c.v;

    // On a 0.01 grid the quintic's cancellations leave a little rounding jitter; it must stay
    // well below the 0.05 that correctly rounded single-precision powers would give.
    float previous = knobTaper (79.0f);
    float worstDrop = 0.0f;
    // Each position comes from a whole number divided by 100, so no rounding error builds up over
    // the 2100 steps.
    for (int i = 7901; i <= 10000; ++i)
    {
        const float t = knobTaper ((float) i / 100.0f);
        // Keeps the largest fall between neighbouring points. A rising step gives a negative
        // difference and leaves the maximum alone.
        worstDrop = std::max (worstDrop, previous - t);
        previous = t;
    }
    EXPECT_LT (worstDrop, 0.03f);
}

TEST (PassiveStateBlock, KnobsSetTheirResistancesAtBothEnds)
{
    // HI BOOST and HI CUT each move two leaves in opposite directions with a constant sum: 20001 +
    // 1 and 111 + 19891 both make 20002, and 2107 + 1 stays 2108.
    const struct
    {
        // std::function accepts the pointer to a member function and takes the state as its first
        // argument.
        std::function<void (PassiveStateBlock&, float)> set;
        int leafA;
        float atZeroA, atTenA;
        int leafB; // -1: the control moves one leaf
        float atZeroB, atTenB;
    } cases[] {
        { &PassiveStateBlock::setLoBoost, N::E14, 1.0f, 19969.0f, -1, 0, 0 },
        { &PassiveStateBlock::setLoCut, N::E10, 1.0f, 199681.0f, -1, 0, 0 },
        { &PassiveStateBlock::setHiBoost, N::E0, 20001.0f, 111.0f, N::E1, 1.0f, 19891.0f },
        { &PassiveStateBlock::setHiBoostCurve, N::E4, 1.0f, 13027.0f, -1, 0, 0 },
        { &PassiveStateBlock::setHiCut, N::E6, 2107.0f, 1.0f, N::E7, 1.0f, 2107.0f },
    };

    for (const auto& c : cases)
    {
        PassiveStateBlock state;
        c.set (state, 0.0f);
        EXPECT_NEAR (leafValue (state, c.leafA), c.atZeroA, 0.01f) << "E" << c.leafA;
        if (c.leafB >= 0)
        {
            EXPECT_NEAR (leafValue (state, c.leafB), c.atZeroB, 0.01f) << "E" << c.leafB;
        }

        // The same state goes from 0 to 10, so a setter has to work from the knob value alone and
        // not add to what the earlier call left.
        c.set (state, 10.0f);
        EXPECT_NEAR (leafValue (state, c.leafA), c.atTenA, 0.01f) << "E" << c.leafA;
        if (c.leafB >= 0)
        {
            EXPECT_NEAR (leafValue (state, c.leafB), c.atTenB, 0.01f) << "E" << c.leafB;
        }
    }

    PassiveStateBlock state;
    state.setHiBoost (3.7f);
    // The sum must also hold in the middle of the travel, where the taper decides how the
    // resistance is divided.
    EXPECT_FLOAT_EQ (leafValue (state, N::E0) + leafValue (state, N::E1), 20002.0f);
}

TEST (PassiveStateBlock, LoHzSwitchPositionsGiveTheFittedCapacitors)
{
    const struct
    {
        float hz, e11nF, e13uF;
    } cases[] {
        { 20.0f, 32.63f, 0.5900f },
        { 30.0f, 21.77f, 0.4000f },
        { 60.0f, 10.83f, 0.1900f },
        { 100.0f, 6.508f, 0.1200f },
    };

    for (const auto& c : cases)
    {
        PassiveStateBlock state;
        state.setLoHz (c.hz);
        // Values are scaled to nanofarads and microfarads so that the table and its tolerances
        // stay readable. Both capacitors shrink as the frequency rises: E11 falls from 32.63 nF at
        // 20 Hz to 6.508 nF at 100 Hz.
        EXPECT_NEAR (leafValue (state, N::E11) * 1e9f, c.e11nF, 0.006f) << c.hz << " Hz";
        EXPECT_NEAR (leafValue (state, N::E13) * 1e6f, c.e13uF, 0.0006f) << c.hz << " Hz";
        EXPECT_EQ (state.getLoHz(), c.hz);
    }
}

TEST (PassiveStateBlock, HiCutFrequencyIsClampedForTheCapacitorOnly)
{
    const struct
    {
        float hz, e9nF;
    } cases[] {
        { 5000.0f, 103.65f },
        { 10000.0f, 51.90f },
        { 20000.0f, 25.84f },
        { 4000.0f, 103.65f },
        { 25000.0f, 25.84f },
    };

    // 4000 Hz gives the same 103.65 nF as 5000 Hz, and 25000 Hz the same 25.84 nF as 20000 Hz, yet
    // the getter still returns the frequency that was passed in.
    for (const auto& c : cases)
    {
        PassiveStateBlock state;
        state.setHiCutKHz (c.hz);
        EXPECT_NEAR (leafValue (state, N::E9) * 1e9f, c.e9nF, 0.01f) << c.hz << " Hz";
        EXPECT_EQ (state.getHiCutKHz(), c.hz);
    }
}

TEST (PassiveStateBlock, HiBoostFrequencyIsCorrectedAndResonatesAtTheSwitchValue)
{
    const float corrected[] { 2970.0f, 4040.0f, 5010.0f, 5970.0f, 7900.0f, 10150.0f, 12210.0f, 15900.0f, 20100.0f, 27800.0f };

    for (size_t i = 0; i < std::size (hiBoostPositions); ++i)
    {
        const float hz = hiBoostPositions[i];
        EXPECT_NEAR (PassiveStateBlock::correctHiBoostFrequency (hz), corrected[i], 0.01f) << hz << " Hz";

        PassiveStateBlock state;
        state.setHiBoostKHz (hz);
        EXPECT_EQ (state.getHiBoostKHz(), hz);

        // E2 and E3 form the resonant circuit, so its frequency is 1 / (2 pi sqrt (LC)). At 3000
        // Hz, 15.12 nF and 0.1841 H give about 3017 Hz, inside the one percent allowed. The
        // product is formed in double because it is as small as 3e-11.
        const double lc = (double) leafValue (state, N::E2) * (double) leafValue (state, N::E3);
        const double resonance = 1.0 / (chart_probe::twoPi * std::sqrt (lc));
        EXPECT_NEAR (resonance, hz, 0.01 * hz) << hz << " Hz";
    }

    PassiveStateBlock state;
    state.setHiBoostKHz (3000.0f);
    EXPECT_NEAR (leafValue (state, N::E2) * 1e9f, 15.12f, 0.01f);
    EXPECT_NEAR (leafValue (state, N::E3), 0.1841f, 0.0001f);
    // The same state is switched from the lowest to the highest position, so both components must
    // be set afresh.
    state.setHiBoostKHz (28000.0f);
    EXPECT_NEAR (leafValue (state, N::E2) * 1e9f, 1.001f, 0.001f);
    EXPECT_NEAR (leafValue (state, N::E3), 0.0320f, 0.0001f);
}

TEST (PassiveStateBlock, HiBoostCorrectionRowsMeetWithoutJumps)
{
    // Each row starts at its threshold; the rows are fitted to meet there.
    for (float edge : { 4000.0f, 5000.0f, 6000.0f, 8000.0f, 10000.0f, 12000.0f, 16000.0f, 20000.0f })
    {
        // The largest float below the threshold still uses the previous row, so the two calls
        // compare neighbouring rows at practically the same frequency.
        const float below = PassiveStateBlock::correctHiBoostFrequency (std::nextafter (edge, 0.0f));
        const float at = PassiveStateBlock::correctHiBoostFrequency (edge);
        EXPECT_NEAR (at, below, 0.01f) << edge << " Hz";
    }

    // The inductor's two polynomials meet at a corrected 16 kHz as well: no jump in the peak.
    PassiveStateBlock justBelow, justAbove;
    // These two inputs lie on either side of a corrected 16 kHz. On a straight line from 15900 at
    // 16000 Hz to 20100 at 20000 Hz, 16095 becomes 15999.75 and 16096 becomes 16000.8.
    justBelow.setHiBoostKHz (16095.0f);
    justAbove.setHiBoostKHz (16096.0f);
    EXPECT_NEAR (leafValue (justBelow, N::E3), leafValue (justAbove, N::E3), 0.0005f);
}

TEST (PassiveStateBlock, EachControlMovesOnlyItsOwnComponents)
{
    const struct
    {
        const char* name;
        std::function<void (PassiveStateBlock&)> set;
        std::set<int> leaves;
    } cases[] {
        { "LO Hz", [] (auto& s) { s.setLoHz (60.0f); }, { N::E11, N::E13 } },
        { "LO BOOST", [] (auto& s) { s.setLoBoost (6.0f); }, { N::E14 } },
        { "LO CUT", [] (auto& s) { s.setLoCut (6.0f); }, { N::E10 } },
        { "HI BOOST KHz", [] (auto& s) { s.setHiBoostKHz (8000.0f); }, { N::E2, N::E3 } },
        { "HI BOOST", [] (auto& s) { s.setHiBoost (6.0f); }, { N::E0, N::E1 } },
        { "HI BOOST CURVE", [] (auto& s) { s.setHiBoostCurve (6.0f); }, { N::E4 } },
        { "HI CUT", [] (auto& s) { s.setHiCut (6.0f); }, { N::E6, N::E7 } },
        { "HI CUT KHz", [] (auto& s) { s.setHiCutKHz (10000.0f); }, { N::E9 } },
    };

    for (const auto& c : cases)
    {
        const PassiveStateBlock before;
        PassiveStateBlock after;
        c.set (after);
        // Comparing whole sets catches a leaf that failed to move as well as one that moved by
        // mistake. A new table row needs a setting different from the starting state, or its
        // leaves would not count as moved.
        EXPECT_EQ (movedLeaves (before, after), c.leaves) << c.name;
    }

    // LO BOOST lives in the output half only.
    PassiveStateBlock state;
    // This has to be a copy made before the change, because it keeps the old coefficients for the
    // comparisons below.
    const PassiveNetwork before (state.getNetwork());
    state.setLoBoost (10.0f);
    const auto& za = state.getNetwork().getZA();
    EXPECT_TRUE (std::equal (za.getNumerator(), za.getNumerator() + za.getNumeratorCount(), before.getZA().getNumerator()));
    EXPECT_TRUE (std::equal (za.getDenominator(), za.getDenominator() + za.getDenominatorCount(), before.getZA().getDenominator()));
    EXPECT_FALSE (std::equal (state.getNetwork().getZB().getNumerator(),
                              state.getNetwork().getZB().getNumerator() + 4, before.getZB().getNumerator()));
}

TEST (PassiveStateBlock, AllKnobsAtZeroIsFlatAtEverySwitchPosition)
{
    float omegas[2664], values[2664];
    ResponseCurve curve;
    // The angular frequencies are filled in once and serve all 120 switch combinations; the values
    // are started again for each one.
    curve.initLogGrid (10, 35000, 2664, values, omegas);

    for (float loHz : loHzPositions)
        for (float hiBoostHz : hiBoostPositions)
            for (float hiCutHz : hiCutPositions)
            {
                PassiveStateBlock state;
                state.setLoCut (0.0f);
                state.setLoBoost (0.0f);
                state.setLoHz (loHz);
                state.setHiCut (0.0f);
                state.setHiCutKHz (hiCutHz);
                state.setHiBoost (0.0f);
                state.setHiBoostCurve (0.0f);
                state.setHiBoostKHz (hiBoostHz);

                // applyPassiveNetwork multiplies into the values, so without this reset the gains
                // of earlier combinations would pile up.
                curve.fillOnes();
                curve.applyPassiveNetwork (state.getNetwork());

                float worst = 0.0f;
                // The largest deviation over the grid is kept, which gives one failure message for
                // a combination instead of one for each point.
                for (float v : values)
                    worst = std::max (worst, std::abs (v - 0.9975f));

                EXPECT_LT (worst, 3e-5f) << loHz << " / " << hiBoostHz << " / " << hiCutHz << " Hz";
            }
}

TEST (PassiveStateBlock, BandCurvesReachTheirKnownLevels)
{
    // The frequency column is where the level is read, not always where the band is set: LO BOOST
    // at 100 Hz reaches 16.13 dB down at 20 Hz but 14.20 dB at 100 Hz. Turning CURVE from 0 to 10
    // lowers the HI BOOST peak from 20.2 to 6.85 dB.
    const struct
    {
        const char* band;
        std::function<void (PassiveStateBlock&)> set;
        float hz, db, tolerance;
    } cases[] {
        { "LO BOOST 10 @ 100 Hz", [] (auto& s) { s.setLoBoost (10.0f); s.setLoHz (100.0f); }, 20.0f, 16.13f, 0.006f },
        { "LO BOOST 10 @ 100 Hz", [] (auto& s) { s.setLoBoost (10.0f); s.setLoHz (100.0f); }, 100.0f, 14.20f, 0.006f },
        { "LO CUT 10 @ 20 Hz", [] (auto& s) { s.setLoCut (10.0f); s.setLoHz (20.0f); }, 20.0f, -17.22f, 0.006f },
        { "HI BOOST 10 @ 10 kHz", [] (auto& s) { s.setHiBoost (10.0f); s.setHiBoostKHz (10000.0f); s.setHiBoostCurve (0.0f); },
          10000.0f, 20.2f, 0.06f },
        { "HI BOOST 10 @ 10 kHz, CURVE 10", [] (auto& s) { s.setHiBoost (10.0f); s.setHiBoostKHz (10000.0f); s.setHiBoostCurve (10.0f); },
          10000.0f, 6.85f, 0.006f },
        { "HI CUT 10 @ 5 kHz", [] (auto& s) { s.setHiCut (10.0f); s.setHiCutKHz (5000.0f); }, 10000.0f, -18.95f, 0.006f },
    };

    for (const auto& c : cases)
    {
        PassiveStateBlock state;
        c.set (state);
        EXPECT_NEAR (chart_probe::passiveDbAt (state.getNetwork(), c.hz), c.db, c.tolerance) << c.band << " at " << c.hz << " Hz";
    }
}

TEST (PassiveStateBlock, SinglePrecisionCurveAgreesWithTheCircuitInDouble)
{
    // Extreme settings push the largest coefficients and the deepest cuts.
    const std::function<void (PassiveStateBlock&)> settings[] {
        // The empty function leaves the state as constructed, so the starting values are covered
        // too.
        [] (auto&) {},
        [] (auto& s) { s.setLoBoost (10.0f); s.setLoCut (10.0f); s.setLoHz (20.0f); },
        [] (auto& s) { s.setHiBoost (10.0f); s.setHiBoostCurve (0.0f); s.setHiBoostKHz (28000.0f); },
        [] (auto& s) { s.setHiBoost (10.0f); s.setHiBoostCurve (10.0f); s.setHiBoostKHz (3000.0f); },
        [] (auto& s) { s.setHiCut (10.0f); s.setHiCutKHz (5000.0f); s.setLoCut (7.3f); s.setLoHz (100.0f); },
        [] (auto& s) { s.setLoBoost (5.5f); s.setLoCut (2.5f); s.setLoHz (60.0f); s.setHiBoost (7.7f);
                       s.setHiBoostCurve (3.0f); s.setHiBoostKHz (12000.0f); s.setHiCut (4.4f); s.setHiCutKHz (20000.0f); },
    };

    int index = 0;
    for (const auto& set : settings)
    {
        PassiveStateBlock state;
        set (state);

        double worst = 0.0;
        // A factor of 1.02 gives a little over 400 points between 10 Hz and 35 kHz.
        for (float hz = 10.0f; hz <= 35000.0f; hz *= 1.02f)
            worst = std::max (worst, std::abs (chart_probe::passiveDbAt (state.getNetwork(), hz) - chart_probe::referenceGainDb (state.getNetwork(), hz)));

        // The settings have no names, so the index identifies the one that failed.
        EXPECT_LT (worst, 1e-4) << "setting " << index;
        ++index;
    }
}
