#pragma once

class PassiveNetwork;

/** The level a curve value of 0 (or anything without a finite level) is drawn at. */
constexpr float curveFloorDecibels = -10000.0f;

/** Turns magnitudes into dB in place; 0, negative and non-finite results become
    curveFloorDecibels, so no infinity reaches a path. */
void curveValuesToDecibels (float* values, int count) noexcept;

/** The frame a passive curve is evaluated on: one value per point, at one angular
    frequency per point. Both buffers belong to the caller and must hold
    pointCount floats; a grid of no points is empty and touches neither. */
struct ResponseCurve
{
    int lowFrequency = 0;  // Hz
    int highFrequency = 0; // Hz
    int pointCount = 0;
    float* values = nullptr;
    float* angularFrequencies = nullptr; // rad/s

    /** count points from fmin up to one step short of fmax, evenly spaced in log frequency. */
    void initLogGrid (int fmin, int fmax, int count, float* valueBuffer, float* omegaBuffer) noexcept;

    /** The bin frequencies of an FFT of size count at sampleRate. */
    void initLinearGrid (float sampleRate, int count, float* valueBuffer, float* omegaBuffer) noexcept;

    void fillOnes() noexcept;
    void addConstant (float c) noexcept;

    /** Multiplies every value by 12.5 |ZB / (ZA + ZB)| at its frequency. */
    void applyPassiveNetwork (const PassiveNetwork& network) noexcept;

    void toDecibels() noexcept { curveValuesToDecibels (values, pointCount); }
};
