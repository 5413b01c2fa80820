#pragma once

#include <JuceHeader.h>

namespace juce
{

/** Writes one hop read from a FIFO (its two regions) into a frame slot at the
    slot's write position. Silence writes zeros instead, and a slot that is
    already clear stays untouched, so silence costs nothing after the first hop. */
inline void writeHopIntoSlot (AudioBuffer<float>& slot, int position, const AudioBuffer<float>& fifo,
                              int start1, int size1, int start2, int size2, bool silent) noexcept
{
    if (silent && slot.hasBeenCleared())
        return;

    for (int c = 0; c < slot.getNumChannels(); ++c)
    {
        if (silent)
        {
            slot.clear (c, position, size1 + size2);
            continue;
        }

        // From raw pointers: copying from the buffer would read its clear flag,
        // which the producer writes on the audio thread.
        slot.copyFrom (c, position, fifo.getReadPointer (c, start1), size1);
        if (size2 > 0)
            slot.copyFrom (c, position + size1, fifo.getReadPointer (c, start2), size2);
    }
}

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
