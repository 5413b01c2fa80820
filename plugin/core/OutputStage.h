#pragma once

#include <JuceHeader.h>
#include <atomic>
#include "plugin/core/SmoothedBuffer.h"
#include "plugin/core/ThdSaturator.h"

/** The last step of the block path: crossfades between the filtered signal and
    the engaged path by ENGAGE, mixes the THD saturator into the engaged path and
    applies the MAKEUP gain to it, each over linear 100 ms ramps.

    The setters may run on any one thread at a time (the message thread, or the
    host's thread during a state restore); they only store atomics, which
    process() turns into ramp targets at the start of its next block. */
class OutputStage
{
public:
    OutputStage();

    /** Not concurrently with process(): 100 ms ramps, settled at their targets.
        A rate that is not finite and positive changes nothing. */
    void prepare (double sampleRate);

    void setEngage (bool on) noexcept;
    void setThd (float percent) noexcept;
    void setMakeupDb (float decibels) noexcept;

    /** The processor's listener of ENGAGE, THD and MAKEUP forwards here; other
        indices are ignored. */
    void parameterChanged (int index, float value) noexcept;

    /** Acts on every channel of the buffer; a mono track keeps ENGAGE, THD and MAKEUP too. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The ramps in the order they advance: THD wet, THD dry, makeup (dB),
        engage-on, engage-off. For tests and diagnostics, not during process(). */
    enum RampId
    {
        thdWet = 0,
        thdDry,
        makeupLevel,
        engageOn,
        engageOff,
        numRamps
    };
    const SmoothedBuffer& getRamp (RampId id) const noexcept { return ramps[id]; }

    static constexpr float driveDb = 24.0f;
    static constexpr float outputDb = -20.27f;

private:
    void takeTargets() noexcept;
    bool allSettled() const noexcept;
    float makeupGainFor (float level) noexcept;

    struct Weights
    {
        float wet, dry, gain, on, off;
    };

    template <bool saturate>
    static float mixed (float x, float shaped, const Weights&) noexcept;

    template <bool saturate>
    void processSettled (float* data, int numSamples, const Weights&) const noexcept;

    SmoothedBuffer ramps[numRamps];

    std::atomic<bool> engaged { true };
    std::atomic<float> thdPercent { 0.0f };
    std::atomic<float> makeupDb { 0.0f };
    std::atomic<unsigned> targetsVersion { 0 };
    unsigned appliedVersion = 0;

    float lastLevel = 0.0f, lastGain = 1.0f;
    const ThdSaturator& saturator;
    const float drive, outputGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputStage)
};
