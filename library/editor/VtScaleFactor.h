#pragma once

#include <JuceHeader.h>
#include <cmath>

namespace juce
{

/** The GUI scale as every view uses it. The stored value comes from state files
    and hosts, so it is made safe here once: a non-finite, zero or negative value
    (or one that is not a number) reads as 1, anything else is held to 0.5..2,
    so no stroke, box or image is ever sized from NaN or 0. */
inline float vtScaleFactor (double stored) noexcept
{
    if (! std::isfinite (stored) || stored <= 0.0)
        return 1.0f;

    return (float) jlimit (0.5, 2.0, stored);
}

inline float vtScaleFactor (const var& stored)
{
    if (! (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool()))
        return 1.0f;

    return vtScaleFactor ((double) stored);
}

} // namespace juce
