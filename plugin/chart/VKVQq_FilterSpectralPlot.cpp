/*
 * Turns control values into component values of a passive network and fills one correction curve
 * per channel from them. A control change runs through apply, which edits the current set, and
 * publish, which hands over a copy and asks for a recompute. On the analysis side computeResponse
 * sizes the buffers and binds a curve to each, then finaliseCurves updates the networks and writes
 * the curves. That order matters, because finaliseCurves skips a block whose memory is not the one
 * its curve was bound to.
 */
#include "plugin/chart/VKVQq_FilterSpectralPlot.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/shared/EmbeddedResources.h"

#include <cmath>
#include <new>

namespace
{
// LO Hz positions 20, 30, 60, 100 Hz: E11 and E13 in farads.
constexpr float loHzE11[] { 47e-9f, 22e-9f, 10e-9f, 7.8e-9f };
constexpr float loHzE13[] { 1e-6f, 0.47e-6f, 0.22e-6f, 0.15e-6f };

// HI BOOST KHz positions 3 .. 28 kHz: E2 in farads, E3 in henries.
constexpr float hiBoostE2[] { 15e-9f, 11.5e-9f, 8.9e-9f, 6.9e-9f, 4.31e-9f, 2.858e-9f, 2.04e-9f, 1.322e-9f, 1.095e-9f, 1.0e-9f };
constexpr float hiBoostE3[] { 0.185f, 0.136f, 0.113f, 0.102f, 0.092f, 0.089f, 0.087f, 0.075f, 0.058f, 0.032f };

// HI CUT KHz positions 5, 10, 20 kHz: E9 in farads.
constexpr float hiCutE9[] { 127e-9f, 44e-9f, 22e-9f };

// The steps of LO BOOST and LO CUT above 79 (below they equal the step).
constexpr float stepsAbove79[] { 84, 89, 94, 99, 108, 111, 117, 124, 131, 138, 146, 155, 164, 173, 183, 193, 204, 216, 228, 241, 255 };

template <size_t N>
int clampedIndex (float value, const float (&)[N]) noexcept
{
    return juce::jlimit (0, (int) N - 1, juce::roundToInt (value));
}

int knobStep (float value) noexcept
{
    // The knob is clamped before scaling, so the step stays within 0..100; 7.96 gives step 80.
    return juce::roundToInt (10.0f * juce::jlimit (0.0f, 10.0f, value));
}

constexpr int controls[] { ENGAGE, LO_BOOST, LO_CUT, LO_HZ, HI_BOOST_CURVE, HI_BOOST, HI_BOOST_KHZ, HI_CUT, HI_CUT_KHZ, GAIN };

// Indices into the last applied values.
enum Applied
{
    // The order must match lastApplied, whose ninth entry starts at -10000 because a GAIN of -1
    // would otherwise count as unchanged.
    loBoostR,
    loCutR,
    loHzHz,
    hiBoostR,
    curveR,
    hiBoostHz,
    hiCutR,
    hiCutHz,
    gainDb
};
} // namespace

float VKVQq_FilterSpectralPlot::stepResistance (int step) noexcept
{
    step = juce::jlimit (0, 100, step);
    // Step 80 reads the first entry, 84, and step 100 the last, 255.
    return step < 80 ? (float) step : stepsAbove79[step - 80];
}

float VKVQq_FilterSpectralPlot::curveResistance (int step) noexcept
{
    // 1.67 n rounded, halves up: integer arithmetic keeps the halves exact.
    step = juce::jlimit (0, 100, step);
    // Step 50 is 83.5 exactly: (8350 + 50) / 100 gives 84. Step 100 gives 167.
    return (float) ((167 * step + 50) / 100);
}

float VKVQq_FilterSpectralPlot::hiCutResistance (float knob) noexcept
{
    // 78 m + 1 ohms, m = 27 down to 6 by one detent at a time up to 7.7, then in halves.
    static constexpr float m[] { 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                 5.5f, 5, 4.5f, 4, 10.0f / 3.0f, 3, 2.5f, 2, 1.5f, 1, 0.5f, 0 };
    // The detent index is used directly on m, so the table needs one entry per detent, in the same
    // order.
    static_assert (std::size (m) == EmbeddedResources::hiCutDetents.size());
    // The results run from 2107 at the first detent down to 1 at the last.
    return std::round (78.0f * m[EmbeddedResources::nearestHiCutDetent (knob)] + 1.0f);
}

VKVQq_FilterSpectralPlot::VKVQq_FilterSpectralPlot (KVQqParamsManager& s)
    : juce::VtFilterSpectralPlot (0), store (s)
{
    // Both copies start equal, so finaliseCurves passes on a leaf only once a control has moved it
    // away from its initial value.
    for (int i = 0; i < PassiveNetwork::numLeaves; ++i)
        current.leaves[(size_t) i] = appliedLeaves[(size_t) i] = PassiveNetwork::getInitialValue (i);
    for (auto index : controls)
        store.addAutomatableListener (this, index, false);
    // Until a set is published the reader's slot holds a default one with all leaves at zero, so
    // this call does not depend on a control having changed.
    publish();
}

VKVQq_FilterSpectralPlot::~VKVQq_FilterSpectralPlot()
{
    for (auto index : controls)
        store.removeAutomatableListener (this, index);
}

void VKVQq_FilterSpectralPlot::automatableParamChanged (int index, float value)
{
    // A host restoring state calls from its own thread; the set is made here only.
    if (! offThread.onMessageThreadElseDefer())
        return;
    if (apply (index, value))
        publish();
}

void VKVQq_FilterSpectralPlot::refreshFromStore()
{
    bool changed = false;
    // The call to apply stands left of the || so that it runs for every control; the other way
    // round, the first change would short-circuit the rest.
    for (auto index : controls)
        changed = apply (index, store.getAutomatableValue (index)) || changed;
    if (changed)
        publish();
}

// One control into the component set; false when the set is unchanged.
bool VKVQq_FilterSpectralPlot::apply (int index, float v)
{
    // A NaN never compares equal to the stored value, so it would count as a change each time and
    // reach the network.
    if (! std::isfinite (v))
        return false;

    // Compares what the control works out to, not the raw value, so movement within one knob step
    // publishes nothing: LO BOOST at 5.01 and 5.02 both give step 50 and 3901 ohms.
    auto changeTo = [this] (Applied slot, float compared) {
        if (lastApplied[(size_t) slot] == compared)
            return false;
        lastApplied[(size_t) slot] = compared;
        return true;
    };

    switch (index)
    {
        case ENGAGE:
            current.engaged = v > 0.5f;
            return true; // always recomputed
        case LO_BOOST:
        {
            // The extra ohm keeps the resistance above zero: step 0 gives 1, step 100 gives 255 *
            // 78 + 1 = 19891.
            const auto r = stepResistance (knobStep (v)) * 78.0f + 1.0f;
            if (! changeTo (loBoostR, r)) return false;
            setLeaf (PassiveNetwork::E14, r);
            return true;
        }
        case LO_CUT:
        {
            const auto r = stepResistance (knobStep (v)) * 780.0f + 1.0f;
            if (! changeTo (loCutR, r)) return false;
            setLeaf (PassiveNetwork::E10, r);
            return true;
        }
        case LO_HZ:
        {
            const auto i = clampedIndex (v, loHzE11);
            if (! changeTo (loHzHz, KVQqParamsManager::switchIndexToValue (LO_HZ, i))) return false;
            // Both parts of a switch position change within one set, so the network is never
            // computed with a mix of two positions.
            setLeaf (PassiveNetwork::E11, loHzE11[i]);
            setLeaf (PassiveNetwork::E13, loHzE13[i]);
            return true;
        }
        case HI_BOOST_CURVE:
        {
            const auto r = curveResistance (knobStep (v)) * 78.0f + 1.0f;
            if (! changeTo (curveR, r)) return false;
            setLeaf (PassiveNetwork::E4, r);
            return true;
        }
        case HI_BOOST:
        {
            // Not rounded to steps, unlike the other boost and cut knobs. E0 and E1 always add up
            // to 20002: knob 0 gives 20001 and 1, knob 10 gives 111 and 19891.
            const auto r = v * 255.0f / 10.0f * 78.0f + 1.0f;
            if (! changeTo (hiBoostR, r)) return false;
            setLeaf (PassiveNetwork::E0, 20002.0f - r);
            setLeaf (PassiveNetwork::E1, r);
            return true;
        }
        case HI_BOOST_KHZ:
        {
            const auto i = clampedIndex (v, hiBoostE2);
            if (! changeTo (hiBoostHz, KVQqParamsManager::switchIndexToValue (HI_BOOST_KHZ, i))) return false;
            setLeaf (PassiveNetwork::E2, hiBoostE2[i]);
            setLeaf (PassiveNetwork::E3, hiBoostE3[i]);
            return true;
        }
        case HI_CUT:
        {
            const auto r = hiCutResistance (v);
            if (! changeTo (hiCutR, r)) return false;
            setLeaf (PassiveNetwork::E6, r);
            // E6 and E7 share a total of 2108; with r between 1 and 2107 neither reaches zero.
            setLeaf (PassiveNetwork::E7, 2108.0f - r);
            return true;
        }
        case HI_CUT_KHZ:
        {
            const auto i = clampedIndex (v, hiCutE9);
            if (! changeTo (hiCutHz, KVQqParamsManager::switchIndexToValue (HI_CUT_KHZ, i))) return false;
            setLeaf (PassiveNetwork::E9, hiCutE9[i]);
            return true;
        }
        case GAIN:
            if (! changeTo (gainDb, v)) return false;
            current.gain = v;
            return true;
        default:
            return false;
    }
}

void VKVQq_FilterSpectralPlot::publish()
{
    slots[(size_t) writeSlot] = current;
    // The slot just filled is swapped for the one in newest, so writer, reader and newest always
    // hold three different slots. At the start the writer fills 0, stores 0 | 4 = 4 and gets 1
    // back to write next. A set nobody has read yet is simply reused. The release ordering makes
    // the copy above visible before its index.
    writeSlot = newest.exchange (writeSlot | freshBit, std::memory_order_acq_rel) & ~freshBit;
    ++publishCount;
    requestRecompute();
}

const VKVQq_FilterSpectralPlot::Components& VKVQq_FilterSpectralPlot::takeNewest() noexcept
{
    // Swapping without a fresh set would bring back the slot given up at the previous swap, which
    // is older than the one in hand.
    if ((newest.load (std::memory_order_acquire) & freshBit) != 0)
        readSlot = newest.exchange (readSlot, std::memory_order_acq_rel) & ~freshBit;
    // The reference stays valid until the next call, since the writer cannot obtain the reader's
    // slot.
    return slots[(size_t) readSlot];
}

int VKVQq_FilterSpectralPlot::computeResponse (double newSampleRate, int n, std::vector<juce::MemoryBlock>& curveBlocks,
                                               std::vector<juce::MemoryBlock>& secondBlocks)
{
    sampleRate = newSampleRate;
    fftSize = n;
    // The curves point into the blocks of the previous call, so they are dropped before any early
    // return.
    for (auto& c : responses)
        c = {};
    if (juce::roundToInt (newSampleRate) < 1 || n < 1)
        return 0;

    const auto channels = juce::jmin ((size_t) maxChannels, curveBlocks.size(), secondBlocks.size());
    const auto bytes = (size_t) n * sizeof (float);
    try
    {
        for (size_t c = 0; c < channels; ++c)
        {
            // A block of the right size keeps its memory, so repeated calls with the same n do not
            // reallocate.
            if (curveBlocks[c].getSize() != bytes)
                curveBlocks[c].setSize (bytes, true);
            if (secondBlocks[c].getSize() != bytes)
                secondBlocks[c].setSize (bytes, true);
            responses[c].initLinearGrid ((float) newSampleRate, n, static_cast<float*> (curveBlocks[c].getData()),
                                         static_cast<float*> (secondBlocks[c].getData()));
        }
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory on the analysis thread: no curve rather than an exception.
        for (size_t c = 0; c < channels; ++c)
        {
            // Channels already set up are dropped too, so finaliseCurves finds them all empty and
            // skips them.
            curveBlocks[c].reset();
            secondBlocks[c].reset();
            responses[c] = {};
        }
        return 0;
    }
    return n;
}

void VKVQq_FilterSpectralPlot::finaliseCurves (std::vector<juce::MemoryBlock>& curveBlocks, std::vector<juce::MemoryBlock>&)
{
    const auto& set = takeNewest();
    for (int i = 0; i < PassiveNetwork::numLeaves; ++i)
    {
        const auto value = set.leaves[(size_t) i];
        if (value == appliedLeaves[(size_t) i])
            continue;
        appliedLeaves[(size_t) i] = value;
        // appliedLeaves is shared by all networks, so each one must get the change, even if its
        // channel has no curve this time.
        for (auto& network : networks)
            network.leaf (i).setValue (value);
    }

    for (size_t c = 0; c < (size_t) maxChannels && c < curveBlocks.size(); ++c)
    {
        auto& curve = responses[c];
        // A curve is written only if it still points at this block and the block is large enough
        // for its points.
        if (curveBlocks[c].isEmpty() || curve.pointCount <= 0 || curve.values != curveBlocks[c].getData() || curveBlocks[c].getSize() < (size_t) curve.pointCount * sizeof (float))
            continue;
        if (! set.engaged)
        {
            juce::FloatVectorOperations::clear (curve.values, curve.pointCount);
            continue;
        }
        // The curve starts at a factor of one, which is 0 dB. GAIN can only be added after the
        // conversion to decibels, and the sign flips last so that it covers both: -3 dB from the
        // network and a GAIN of 2 give -1, stored as +1.
        curve.fillOnes();
        curve.applyPassiveNetwork (networks[c]);
        curve.toDecibels();
        curve.addConstant (set.gain);
        juce::FloatVectorOperations::negate (curve.values, curve.values, curve.pointCount);
    }
}
