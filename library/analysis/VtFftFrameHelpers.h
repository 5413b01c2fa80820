#pragma once

#include <JuceHeader.h>

namespace juce
{

/** Fills a window table of one windowing method scaled so that its samples add
    up to its size: a full-scale sine centred on a bin then reads size / 2,
    whichever table is chosen. */
inline void fillWindowSummingToSize (float* table, int size, int method) noexcept
{
    dsp::WindowingFunction<float>::fillWindowingTables (table, (size_t) size,
                                                        (dsp::WindowingFunction<float>::WindowingMethod) method, false);
    double sum = 0.0;
    for (int i = 0; i < size; ++i)
        sum += table[i];

    if (sum > 0.0)
        FloatVectorOperations::multiply (table, (float) (size / sum), size);
}

} // namespace juce
