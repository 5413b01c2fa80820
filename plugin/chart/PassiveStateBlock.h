#pragma once

#include "plugin/chart/PassiveNetwork.h"

#include <array>

/** The taper of a knob value times ten (0..100): linear up to 79, then a fitted
    quintic that reaches 256 at 100. */
float knobTaper (float v) noexcept;

/** The unit's controls as the chart models them, and the network they set.

    Each setter takes a knob value (0..10) or a frequency in Hz, remembers it and
    moves only the leaves that control drives. Nothing is clamped here: callers
    clamp knobs and map switch positions to Hz. Until a setter runs, the leaves
    keep the network's own initial values. */
class PassiveStateBlock
{
public:
    enum Slot
    {
        loHzSlot,         // Hz
        loBoostSlot,      // knob x 10
        loCutSlot,        // knob x 10
        hiBoostKHzSlot,   // Hz, before the resonance correction
        hiBoostSlot,      // knob x 10
        hiBoostCurveSlot, // knob x 10
        hiCutKHzSlot,     // Hz, before clamping
        hiCutSlot,        // knob x 10
        numSlots
    };

    void setLoHz (float hz);
    void setLoBoost (float knob);
    void setLoCut (float knob);
    void setHiBoostKHz (float hz);
    void setHiBoost (float knob);
    void setHiBoostCurve (float knob);
    void setHiCut (float knob);
    void setHiCutKHz (float hz);

    float getSlot (Slot slot) const noexcept { return slots[(size_t) slot]; }
    float getLoHz() const noexcept { return getSlot (loHzSlot); }
    float getHiBoostKHz() const noexcept { return getSlot (hiBoostKHzSlot); }
    float getHiCutKHz() const noexcept { return getSlot (hiCutKHzSlot); }

    PassiveNetwork& getNetwork() noexcept { return network; }
    const PassiveNetwork& getNetwork() const noexcept { return network; }

    /** The HI BOOST resonance the component formulas are evaluated at for a
        switch frequency, which puts the modelled peak on the switch value. */
    static float correctHiBoostFrequency (float hz) noexcept;

private:
    void setLeaf (int leafIndex, float value) { network.leaf (leafIndex).setValue (value); }

    std::array<float, numSlots> slots { 20.0f, 0.0f, 0.0f, 3000.0f, 0.0f, 0.0f, 5000.0f, 0.0f };
    PassiveNetwork network;
};
