/*
 * Copies audio between a producer's block, a ring-buffer storage and a consumer's buffer through
 * the one or two regions a FIFO grants. writeBlock fills the regions and publishes the storage's
 * clear flag through an atomic; readRegions takes that value back as a plain argument. Both send
 * silence through one helper that leaves a buffer already flagged clear untouched.
 */
#include "library/analysis/VtFifoRegions.h"

namespace juce
{

namespace
{
void writeSilence (AudioBuffer<float>& dest, int channel, int start, int num) noexcept
{
    if (num > 0 && ! dest.hasBeenCleared())
        dest.clear (channel, start, num);
}
}

void VtFifoCopy::writeBlock (AudioBuffer<float>& storage, std::atomic<bool>& storageSilent,
                             const AudioBuffer<float>& block, int numChannels, const VtFifoRegions& r) noexcept
{
    const auto blockSilent = block.hasBeenCleared();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (blockSilent || ch >= block.getNumChannels())
        {
            writeSilence (storage, ch, r.start1, r.size1);
            writeSilence (storage, ch, r.start2, r.size2);
            continue;
        }

        if (r.size1 > 0) storage.copyFrom (ch, r.start1, block.getReadPointer (ch), r.size1);
        // The second region continues the block where the first stopped: with size1 100 and size2
        // 28, samples 100 to 127 go to start2.
        if (r.size2 > 0) storage.copyFrom (ch, r.start2, block.getReadPointer (ch, r.size1), r.size2);
    }

    // Copying sound in drops the storage's clear flag, and clearing single regions does not
    // restore it, so this stays false until the whole storage is cleared.
    storageSilent.store (storage.hasBeenCleared(), std::memory_order_relaxed);
}

void VtFifoCopy::readRegions (AudioBuffer<float>& dest, int destStart, const AudioBuffer<float>& storage,
                              bool storageSilent, int numChannels, const VtFifoRegions& r) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (storageSilent)
        {
            writeSilence (dest, ch, destStart, r.total());
            continue;
        }

        if (r.size1 > 0) dest.copyFrom (ch, destStart, storage.getReadPointer (ch, r.start1), r.size1);
        if (r.size2 > 0) dest.copyFrom (ch, destStart + r.size1, storage.getReadPointer (ch, r.start2), r.size2);
    }
}

} // namespace juce
