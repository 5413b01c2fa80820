#include "library/analysis/BiquadSection.h"

#include <cmath>
#include <initializer_list>

namespace juce
{

void BiquadSection::setCoefficients (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept
{
    b0 = newB0;
    b1 = newB1;
    b2 = newB2;
    a1 = newA1;
    a2 = newA2;
}

void BiquadSection::reset() noexcept
{
    x1 = x2 = y1 = y2 = 0.0;
}

void BiquadSection::processBlock (float* samples, int count) noexcept
{
    auto local = *this; // kept in registers through the loop

    for (int i = 0; i < count; ++i)
        samples[i] = (float) local.step (samples[i]);

    *this = local;
}

void BiquadSection::flushState() noexcept
{
    constexpr double threshold = (double) 1.0e-8f;

    // A NaN or an infinity in the state would recur in every later sample.
    if (! (std::isfinite (x1) && std::isfinite (x2) && std::isfinite (y1) && std::isfinite (y2)))
    {
        reset();
        return;
    }

    for (auto* s : { &x1, &x2, &y1, &y2 })
        if (std::abs (*s) <= threshold)
            *s = 0.0;
}

bool BiquadSection::isAtRest() const noexcept
{
    return x1 == 0.0 && x2 == 0.0 && y1 == 0.0 && y2 == 0.0;
}

} // namespace juce
