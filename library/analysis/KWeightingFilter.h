#pragma once

#include "library/analysis/BiquadSection.h"

namespace juce
{

/** The two-stage K-weighting of loudness measurement: a high-shelf pre-filter
    followed by the RLB high-pass. At 48 kHz it uses the published coefficients;
    at other rates both stages are redesigned by a bilinear transform prewarped
    to match the 48 kHz response. */
struct KWeightingFilter
{
    BiquadSection highPass;
    BiquadSection shelf;

    /** Sets both stages' coefficients; the state is kept. */
    void setSampleRate (double sampleRate) noexcept;
    /** Filters in place (shelf, then high-pass) and flushes tiny state values;
        a state that is no longer finite starts again from silence. */
    void processBlock (float* samples, int count) noexcept;
    /** Filters two channels through their own filters in one pass: the same
        results as one processBlock each, with the two recursions overlapping. */
    static void processPair (KWeightingFilter& first, float* firstSamples,
                             KWeightingFilter& second, float* secondSamples, int count) noexcept;
    /** Filters channel c through filters[c], two channels per pass. */
    static void processChannels (KWeightingFilter* filters, float* const* channels, int numChannels, int count) noexcept;
    void reset() noexcept;
    bool isAtRest() const noexcept { return highPass.isAtRest() && shelf.isAtRest(); }
};

} // namespace juce
