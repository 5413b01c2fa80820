#include "plugin/chart/PassiveNetwork.h"

#include <JuceHeader.h>

namespace
{
using Kind = ImpedanceElement::Kind;

struct LeafDefinition
{
    Kind kind;
    float value;
};

constexpr LeafDefinition leafDefinitions[PassiveNetwork::numLeaves] {
    // clang-format off
    { Kind::Resistor,  20001.0f },  // E0  HI BOOST
    { Kind::Resistor,  1.0f },      // E1  HI BOOST
    { Kind::Capacitor, 1.44e-8f },  // E2  HI BOOST KHz
    { Kind::Inductor,  0.175f },    // E3  HI BOOST KHz
    { Kind::Resistor,  1.0f },      // E4  HI BOOST CURVE
    { Kind::Resistor,  100.0f },    // E5
    { Kind::Resistor,  2107.0f },   // E6  HI CUT
    { Kind::Resistor,  1.0f },      // E7  HI CUT
    { Kind::Resistor,  150.0f },    // E8
    { Kind::Capacitor, 1.27e-7f },  // E9  HI CUT KHz
    { Kind::Resistor,  1.0f },      // E10 LO CUT
    { Kind::Capacitor, 4.7e-8f },   // E11 LO Hz
    { Kind::Resistor,  2000.0f },   // E12
    { Kind::Capacitor, 1e-6f },     // E13 LO Hz
    { Kind::Resistor,  1.0f },      // E14 LO BOOST
    { Kind::Resistor,  20000.0f },  // E15
    // clang-format on
};
} // namespace

PassiveNetwork::PassiveNetwork()
{
    build();
}

PassiveNetwork::PassiveNetwork (const PassiveNetwork& other)
{
    build();
    *this = other;
}

PassiveNetwork& PassiveNetwork::operator= (const PassiveNetwork& other)
{
    // Same topology on both sides: copying every polynomial leaves the composites
    // exactly as a recomputation from the copied leaves would.
    if (this != &other)
        for (size_t i = 0; i < elements.size(); ++i)
            elements[i].copyCoefficientsFrom (other.elements[i]);

    return *this;
}

float PassiveNetwork::getInitialValue (int leafIndex) noexcept
{
    return leafIndex >= 0 && leafIndex < numLeaves ? leafDefinitions[leafIndex].value : 0.0f;
}

ImpedanceElement& PassiveNetwork::leaf (int leafIndex) noexcept
{
    jassert (leafIndex >= 0 && leafIndex < numLeaves);
    return elements[(size_t) juce::jlimit (0, numLeaves - 1, leafIndex)];
}

void PassiveNetwork::build()
{
    for (int i = 0; i < numLeaves; ++i)
    {
        auto& e = elements[(size_t) i];
        const auto& def = leafDefinitions[i];

        if (def.kind == Kind::Capacitor)
            e.makeCapacitor (def.value);
        else if (def.kind == Kind::Inductor)
            e.makeInductor (def.value);
        else
            e.makeResistor (def.value);
    }

    at (hiBoostResonator).makeSeries (at (E2), at (E3));
    at (hiBoostSeriesR).makeSeries (at (E4), at (E5));
    at (hiBoostBranch).makeSeries (at (hiBoostResonator), at (hiBoostSeriesR));
    at (hiBoostShunt).makeParallel (at (hiBoostBranch), at (E1));
    at (inputArm).makeSeries (at (E0), at (hiBoostShunt));
    at (hiCutResonator).makeSeries (at (E8), at (E9));
    at (hiCutShunt).makeParallel (at (E7), at (hiCutResonator));
    at (hiCutArm).makeSeries (at (E6), at (hiCutShunt));
    at (loCutShunt).makeParallel (at (E10), at (E11));
    at (loCutArm).makeSeries (at (loCutShunt), at (E12));
    at (loBoostShunt).makeParallel (at (E13), at (E14));
    ImpedanceElement::makeStar (at (loCutArm), at (E15), at (hiCutArm), at (Y0), at (Y1), at (Y2));
    at (ZA).makeSeries (at (inputArm), at (Y0));
    at (ZB).makeSeries (at (loBoostShunt), at (Y2));
}
