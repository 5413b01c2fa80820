/*
 * Turns control settings into component values of the passive network. Each setter stores its
 * scaled knob or frequency in a slot, then computes one or two leaves by a linear law, a taper or
 * a fitted formula. The setters touch separate slots and leaves, so they can run in any order. The
 * slots keep the setting before any correction or clamping, which is what the chart uses to place
 * a band.
 */
#include "plugin/chart/PassiveStateBlock.h"

#include <algorithm>
#include <cmath>

float knobTaper (float v) noexcept
{
    if (v <= 79.0f)
        return v;

    // Powers by repeated single-precision multiplication: correctly rounded powers
    // would make the fitted quintic jitter by about 0.05 and lose monotonicity.
    const float v2 = v * v;
    const float v3 = v2 * v;
    const float v4 = v3 * v;
    const float v5 = v4 * v;

    // At v = 100 single terms exceed a million yet cancel down to 256, so the sum is done in
    // double.
    const double result = 1.8858e-5 * (double) v5 - 0.00841666 * (double) v4 + 1.50421 * (double) v3 - 134.337 * (double) v2 + 5993.2 * (double) v - 106818.0;
    return (float) result;
}

void PassiveStateBlock::setLoBoost (float knob)
{
    const float v = 10.0f * knob;
    slots[loBoostSlot] = v;
    // Knob 5 gives 50 * 78 + 1 = 3901 and knob 10 gives 256 * 78 + 1 = 19969; the added 1 keeps
    // the leaf above zero at knob 0.
    setLeaf (PassiveNetwork::E14, knobTaper (v) * 78.0f + 1.0f);
}

void PassiveStateBlock::setLoCut (float knob)
{
    const float v = 10.0f * knob;
    slots[loCutSlot] = v;
    setLeaf (PassiveNetwork::E10, knobTaper (v) * 780.0f + 1.0f);
}

void PassiveStateBlock::setHiBoost (float knob)
{
    const float v = 10.0f * knob;
    slots[hiBoostSlot] = v;

    // The pot splits a fixed track: E0 + E1 stays 20002 ohms.
    const float r = v * 198.9f + 1.0f;
    // Knob 5 gives r = 9946 and so 10056 for E0. Both leaves must be set together to keep the sum.
    setLeaf (PassiveNetwork::E0, 20002.0f - r);
    setLeaf (PassiveNetwork::E1, r);
}

void PassiveStateBlock::setHiBoostCurve (float knob)
{
    const float v = 10.0f * knob;
    slots[hiBoostCurveSlot] = v;
    setLeaf (PassiveNetwork::E4, v * 130.26f + 1.0f);
}

void PassiveStateBlock::setHiCut (float knob)
{
    const float v = 10.0f * knob;
    slots[hiCutSlot] = v;

    const float fraction = (float) ((double) v / 100.0);
    // Runs against the knob: 0 gives 2107, 5 gives 1054 and 10 gives 1. E7 takes the rest of 2108.
    const float r = (27.0f - fraction * 27.0f) * 78.0f + 1.0f;
    setLeaf (PassiveNetwork::E6, r);
    setLeaf (PassiveNetwork::E7, 2108.0f - r);
}

void PassiveStateBlock::setLoHz (float hz)
{
    slots[loHzSlot] = hz;

    float c11, c13;

    // Two fits, split at 30 Hz, both falling as the frequency rises: c11 is about 3.26e-8 at 20 Hz
    // and 6.5e-9 at 100 Hz.
    if (hz <= 30.0f)
    {
        c11 = (std::pow (10.0f, (72.4946f - hz) / 38.0692f) + 8.70084f) / 1e9f;
        c13 = (std::pow (10.0f, (89.4578f - hz) / 42.0074f) + 13.9736f) / 1e8f;
    }
    else
    {
        c11 = (std::pow (10.0f, (108.519f - hz) / 64.3284f) + 5.15148f) / 1e9f;
        c13 = (std::pow (10.0f, (112.782f - hz) / 56.2154f) + 10.312f) / 1e8f;
    }

    setLeaf (PassiveNetwork::E11, c11);
    setLeaf (PassiveNetwork::E13, c13);
}

void PassiveStateBlock::setHiCutKHz (float hz)
{
    slots[hiCutKHzSlot] = hz;

    // Holds the fit to 5 to 20 kHz, where the leaf goes from about 1.04e-7 down to 2.58e-8.
    const double b = std::clamp ((double) hz, 5000.0, 20000.0);
    setLeaf (PassiveNetwork::E9, (float) ((std::pow (10.0, (50078.4 - b) / 11519.4) + 2175.58) / 1e11));
}

float PassiveStateBlock::correctHiBoostFrequency (float f) noexcept
{
    float c;

    // The segments meet at their limits, so the result has no jumps: at 4000 both neighbours give
    // +40, hence 4040. A 3000 input becomes 2970.
    if (f < 4000.0f) c = 0.07f * f - 240.0f;
    else if (f < 5000.0f) c = 160.0f - 0.03f * f;
    else if (f < 6000.0f) c = 210.0f - 0.04f * f;
    else if (f < 8000.0f) c = 180.0f - 0.035f * f;
    else if (f < 10000.0f) c = 0.125f * f - 1100.0f;
    else if (f < 12000.0f) c = 0.03f * f - 150.0f;
    else if (f < 16000.0f) c = 1140.0f - 0.0775f * f;
    else if (f < 20000.0f) c = 0.05f * f - 900.0f;
    else c = 850.0f - 0.0375f * f;

    return f + c;
}

void PassiveStateBlock::setHiBoostKHz (float hz)
{
    slots[hiBoostKHzSlot] = hz;

    const double f = correctHiBoostFrequency (hz);
    const double capacitance = (std::pow (10.0, (12171.630662138487 - f) / 8000.0) + 0.9894936023826073) / 1e9;

    const double f2 = f * f, f3 = f2 * f, f4 = f3 * f, f5 = f4 * f;
    // The branch is chosen on the corrected frequency: a 16000 setting becomes 15900 and still
    // takes the first polynomial.
    const double p = f <= 16000.0
                         ? 5.1727e-15 * f4 - 6.411e-20 * f5 - 1.5721e-10 * f3 + 2.22931e-6 * f2 - 0.0148656 * f + 46.625
                         : 1.59e-12 * f3 - 9.866e-8 * f2 + 0.00162904 * f;

    setLeaf (PassiveNetwork::E2, (float) capacitance);
    setLeaf (PassiveNetwork::E3, (float) (p / 100.0));
}
