#pragma once

#include "plugin/chart/DigitalFilterResponse.h"
#include "plugin/chart/PassiveNetwork.h"
#include "plugin/chart/ResponseCurve.h"

#include <cmath>
#include <complex>

// Point probes and a double-precision reference of the unit's circuit for the chart tests.
namespace chart_probe
{
using Cx = std::complex<double>;

constexpr double twoPi = 6.283185307179586;

/** An element's own rational function N(jw)/D(jw), evaluated in double. */
inline Cx evaluate (const ImpedanceElement& e, double omega)
{
    auto poly = [omega] (const float* c, int n) {
        Cx sum = 0.0, power = 1.0;
        for (int k = 0; k < n; ++k, power *= Cx (0.0, omega))
            sum += (double) c[k] * power;
        return sum;
    };
    return poly (e.getNumerator(), e.getNumeratorCount()) / poly (e.getDenominator(), e.getDenominatorCount());
}

struct Halves
{
    Cx za, zb;
};

/** ZA and ZB straight from the circuit drawing and the leaf values, in double. */
inline Halves referenceHalves (const PassiveNetwork& net, double omega)
{
    const Cx s (0.0, omega);
    auto v = [&net] (int leaf) { return (double) net.element ((PassiveNetwork::Element) leaf).getValue(); };
    auto r = [&] (int leaf) { return Cx (v (leaf)); };
    auto c = [&] (int leaf) { return 1.0 / (s * v (leaf)); };
    auto l = [&] (int leaf) { return s * v (leaf); };
    auto par = [] (Cx a, Cx b) { return a * b / (a + b); };

    using N = PassiveNetwork;
    const Cx inputArm = r (N::E0) + par ((c (N::E2) + l (N::E3)) + (r (N::E4) + r (N::E5)), r (N::E1));
    const Cx hiCutArm = r (N::E6) + par (r (N::E7), r (N::E8) + c (N::E9));
    const Cx loCutArm = par (r (N::E10), c (N::E11)) + r (N::E12);
    const Cx loBoostShunt = par (c (N::E13), r (N::E14));

    // Delta (loCutArm, E15, hiCutArm) turned into a star.
    const Cx sum = loCutArm + r (N::E15) + hiCutArm;
    const Cx y0 = loCutArm * hiCutArm / sum;
    const Cx y2 = r (N::E15) * hiCutArm / sum;

    return { inputArm + y0, loBoostShunt + y2 };
}

inline double referenceGainDb (const PassiveNetwork& net, double hz)
{
    const auto h = referenceHalves (net, twoPi * hz);
    return 20.0 * std::log10 (12.5 * std::abs (h.zb / (h.za + h.zb)));
}

/** 12.5 |H| of the network at one frequency, through ResponseCurve. */
inline float passiveGainAt (const PassiveNetwork& net, float hz)
{
    float value = 1.0f;
    float omega = (float) (twoPi * hz);
    ResponseCurve curve;
    curve.pointCount = 1;
    curve.values = &value;
    curve.angularFrequencies = &omega;
    curve.applyPassiveNetwork (net);
    return value;
}

inline float passiveDbAt (const PassiveNetwork& net, float hz)
{
    float value = passiveGainAt (net, hz);
    curveValuesToDecibels (&value, 1);
    return value;
}

enum class Section
{
    highPass,
    lowPass
};

/** The digital display response at one frequency, in dB. */
inline float digitalDbAt (Section section, float cutoff, bool twice, float hz)
{
    float value = 1.0f;
    float frequency = hz;
    DigitalFilterResponse response;
    response.pointCount = 1;
    response.values = &value;
    response.frequencies = &frequency;

    if (section == Section::highPass)
        response.applyHighPass (cutoff, 0.707f, twice);
    else
        response.applyLowPass (cutoff, 0.707f, twice);

    response.toDecibels();
    return value;
}
} // namespace chart_probe
