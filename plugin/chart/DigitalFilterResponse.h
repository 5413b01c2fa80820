#pragma once

/** The display response of the plug-in's digital high-pass and low-pass filters:
    each call builds one biquad at a fixed display rate and multiplies its
    magnitude into every point of the curve, once per 12 dB/oct section.

    Both buffers belong to the caller and must hold pointCount floats; the values
    may be the same buffer that a ResponseCurve of the same grid works on. */
struct DigitalFilterResponse
{
    static constexpr double displaySampleRate = 88200.0;

    int lowFrequency = 0;  // Hz
    int highFrequency = 0; // Hz
    int pointCount = 0;
    float* values = nullptr;
    float* frequencies = nullptr; // Hz
    double sampleRate = displaySampleRate;

    /** The log grid of ResponseCurve::initLogGrid in Hz: count points from fmin up
        to one step short of fmax. A count of 0 or less leaves the grid empty. */
    void initDisplayGrid (int fmin, int fmax, int count, float* valueBuffer, float* frequencyBuffer) noexcept;

    void applyHighPass (float frequency, float q, bool twice);
    void applyLowPass (float frequency, float q, bool twice);

    void fillOnes() noexcept;
    void toDecibels() noexcept;
};
