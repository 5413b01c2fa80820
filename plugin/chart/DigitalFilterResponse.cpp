/*
 * Multiplies the magnitudes of high-pass and low-pass biquads into a buffer of curve values. The
 * grid comes first, as it sets the buffers and frequencies; fillOnes gives a neutral start, the
 * filters multiply in, and toDecibels comes last, because a later filter would multiply decibels
 * instead of gains.
 */
#include "plugin/chart/DigitalFilterResponse.h"

#include "plugin/chart/ResponseCurve.h"

#include <JuceHeader.h>

#include <algorithm>
#include <cmath>

namespace
{
void applyMagnitude (DigitalFilterResponse& r, const juce::dsp::IIR::Coefficients<double>& coefficients, bool twice)
{
    for (int i = 0; i < r.pointCount; ++i)
    {
        const auto m = (float) coefficients.getMagnitudeForFrequency ((double) r.frequencies[i], r.sampleRate);
        r.values[i] *= m;

        // The second section squares the magnitude: a gain of 0.5 becomes 0.25, which doubles the
        // attenuation in decibels.
        if (twice)
            r.values[i] *= m;
    }
}
} // namespace

void DigitalFilterResponse::initDisplayGrid (int fmin, int fmax, int count, float* valueBuffer, float* frequencyBuffer) noexcept
{
    lowFrequency = fmin;
    highFrequency = fmax;
    pointCount = std::max (0, count);
    values = valueBuffer;
    frequencies = frequencyBuffer;
    sampleRate = displaySampleRate;

    if (pointCount == 0)
        return;

    // Divides by the count, not the count less one: 20 to 20000 Hz in 3 points gives a step of 1
    // and the points 20, 200 and 2000. Both limits must be above 0 for the logarithm.
    const float step = (std::log10 ((float) fmax) - std::log10 ((float) fmin)) / (float) pointCount;

    for (int i = 0; i < pointCount; ++i)
        frequencies[i] = std::pow (10.0f, step * (float) i) * (float) fmin;
}

void DigitalFilterResponse::applyHighPass (float frequency, float q, bool twice)
{
    if (pointCount <= 0)
        return;

    // The frequency must lie above 0 and no higher than half the sample rate, 44100 Hz at the
    // display rate.
    const auto coefficients = juce::dsp::IIR::Coefficients<double>::makeHighPass (sampleRate, frequency, q);
    applyMagnitude (*this, *coefficients, twice);
}

void DigitalFilterResponse::applyLowPass (float frequency, float q, bool twice)
{
    if (pointCount <= 0)
        return;

    const auto coefficients = juce::dsp::IIR::Coefficients<double>::makeLowPass (sampleRate, frequency, q);
    applyMagnitude (*this, *coefficients, twice);
}

void DigitalFilterResponse::fillOnes() noexcept
{
    std::fill (values, values + pointCount, 1.0f);
}

void DigitalFilterResponse::toDecibels() noexcept
{
    curveValuesToDecibels (values, pointCount);
}
