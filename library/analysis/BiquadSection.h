#pragma once

namespace juce
{

/** One second-order IIR section in direct form I. Coefficients are held as
    single-precision values widened to double; the state is double. */
struct BiquadSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    void setCoefficients (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept;
    void reset() noexcept;
    /** Filters in place; each output is rounded to single precision. */
    void processBlock (float* samples, int count) noexcept;
    /** Zeroes state values too small to matter, so silence decays to exact
        zeros instead of denormals; a state that is no longer finite (a NaN or
        an infinity went in) starts again from silence. */
    void flushState() noexcept;

    /** One sample through the section. */
    double step (double x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    bool isAtRest() const noexcept;
};

} // namespace juce
