#pragma once

#include <JuceHeader.h>

/** The asymmetric soft clipper of the THD mix: two softplus curves, one per
    polarity, read from lookup tables. The tables are built once per process on
    the first call of get(); owners call it before audio runs. */
class ThdSaturator
{
public:
    static const ThdSaturator& get();

    /** The curve for an input already scaled by the drive. 0 gives exactly 0. */
    float shape (float y) const noexcept
    {
        return (lookup (tableA, y) - lookup (tableB, -y) - dc) * 0.5f;
    }

    /** x driven by driveDb, shaped, then scaled by outDb (gains of -100 dB and
        below are silence). */
    float process (float x, float driveDb, float outDb) const noexcept
    {
        return shape (juce::Decibels::decibelsToGain (driveDb) * x) * juce::Decibels::decibelsToGain (outDb);
    }

    static constexpr float tableRange = 20.0f;
    static constexpr size_t tablePoints = 8192;

private:
    ThdSaturator();

    // JUCE's own clamp passes a NaN through to the table index; this one sends
    // it to an end of the table instead, and the caller's dry term keeps the NaN.
    static float lookup (const juce::dsp::LookupTableTransform<float>& t, float y) noexcept
    {
        const float clamped = y < tableRange ? (y > -tableRange ? y : -tableRange) : tableRange;
        return t.processSampleUnchecked (clamped);
    }

    juce::dsp::LookupTableTransform<float> tableA, tableB;
    float dc = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (ThdSaturator)
};
