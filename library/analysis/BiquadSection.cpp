#include "library/analysis/BiquadSection.h"

#include <cmath>
#include <initializer_list>

namespace juce
{

void BiquadSection::setCoefficients (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept
{
    b0 = newB0; b1 = newB1; b2 = newB2; a1 = newA1; a2 = newA2;
}

void BiquadSection::reset() noexcept
{
    x1 = x2 = y1 = y2 = 0.0;
}

void BiquadSection::processBlock (float* samples, int count) noexcept
{
    auto sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;

    for (int i = 0; i < count; ++i)
    {
        const double x = samples[i];
        const double y = b0 * x + b1 * sx1 + b2 * sx2 - a1 * sy1 - a2 * sy2;
        sx2 = sx1; sx1 = x;
        sy2 = sy1; sy1 = y;
        samples[i] = (float) y;
    }

    x1 = sx1; x2 = sx2; y1 = sy1; y2 = sy2;
}

void BiquadSection::flushState() noexcept
{
    constexpr double threshold = (double) 1.0e-8f;

    for (auto* s : { &x1, &x2, &y1, &y2 })
        if (std::abs (*s) <= threshold)
            *s = 0.0;
}

bool BiquadSection::isAtRest() const noexcept
{
    return x1 == 0.0 && x2 == 0.0 && y1 == 0.0 && y2 == 0.0;
}

} // namespace juce
