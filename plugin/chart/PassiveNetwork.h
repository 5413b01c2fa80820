#pragma once

#include "plugin/chart/ImpedanceElement.h"

#include <array>
#include <cstddef>

/** The unit's passive equaliser as a symbolic network: sixteen component leaves
    E0 to E15 joined into an input half ZA and an output half ZB, whose voltage
    divider ZB / (ZA + ZB) is the unit's response.

    Each copy is independent; copying takes the component values and polynomials
    of the other network into this one's own structure. */
class PassiveNetwork
{
public:
    enum Element
    {
        E0,
        E1,
        E2,
        E3,
        E4,
        E5,
        E6,
        E7,
        E8,
        E9,
        E10,
        E11,
        E12,
        E13,
        E14,
        E15,

        hiBoostResonator, // E2 + E3
        hiBoostSeriesR,   // E4 + E5
        hiBoostBranch,    // resonator + series R
        hiBoostShunt,     // branch || E1
        inputArm,         // E0 + shunt
        hiCutResonator,   // E8 + E9
        hiCutShunt,       // E7 || resonator
        hiCutArm,         // E6 + shunt
        loCutShunt,       // E10 || E11
        loCutArm,         // shunt + E12
        loBoostShunt,     // E13 || E14
        Y0,
        Y1,
        Y2, // star of the delta (loCutArm, E15, hiCutArm)
        ZA, // inputArm + Y0
        ZB, // loBoostShunt + Y2

        numElements
    };

    static constexpr int numLeaves = 16;

    PassiveNetwork();
    PassiveNetwork (const PassiveNetwork& other);
    PassiveNetwork& operator= (const PassiveNetwork& other);

    /** The value a leaf has before anything sets it. */
    static float getInitialValue (int leafIndex) noexcept;

    /** A leaf, to set its value; leafIndex must be E0..E15. */
    ImpedanceElement& leaf (int leafIndex) noexcept;

    const ImpedanceElement& element (Element which) const noexcept { return elements[(std::size_t) which]; }
    const ImpedanceElement& getZA() const noexcept { return element (ZA); }
    const ImpedanceElement& getZB() const noexcept { return element (ZB); }

private:
    ImpedanceElement& at (Element which) noexcept { return elements[(std::size_t) which]; }
    void build();

    std::array<ImpedanceElement, numElements> elements;
};
