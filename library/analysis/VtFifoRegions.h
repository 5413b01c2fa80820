#pragma once

#include <JuceHeader.h>
#include <atomic>

namespace juce
{

/** The one or two regions of a ring buffer that an AbstractFifo grants. */
struct VtFifoRegions
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;

    int total() const noexcept { return size1 + size2; }

    static VtFifoRegions forWrite (AbstractFifo& fifo, int wanted) noexcept
    {
        VtFifoRegions r;
        fifo.prepareToWrite (wanted, r.start1, r.size1, r.start2, r.size2);
        return r;
    }

    static VtFifoRegions forRead (AbstractFifo& fifo, int wanted) noexcept
    {
        VtFifoRegions r;
        fifo.prepareToRead (wanted, r.start1, r.size1, r.start2, r.size2);
        return r;
    }
};

/** Silence-aware copies between a FIFO's storage and its producer and consumer.

    The storage's own clear flag belongs to the writing thread; the reader learns
    whether the storage still holds nothing but the zeros of its last clear from
    an atomic copy of that flag, published before the write is finished. So
    silence costs no sample writes on either side and no thread reads a flag the
    other one writes.
*/
namespace VtFifoCopy
{
/** Writes channels 0..numChannels-1 of block into the regions of storage.
    Channels the block lacks are written as silence and never read. */
void writeBlock (AudioBuffer<float>& storage, std::atomic<bool>& storageSilent,
                 const AudioBuffer<float>& block, int numChannels, const VtFifoRegions& regions) noexcept;

/** Copies the regions of storage into dest from destStart on (the second
    region right after the first); a silent storage writes zeros unless dest
    is already flagged clear. */
void readRegions (AudioBuffer<float>& dest, int destStart, const AudioBuffer<float>& storage,
                  bool storageSilent, int numChannels, const VtFifoRegions& regions) noexcept;
}

} // namespace juce
