#pragma once

#include <JuceHeader.h>
#include "library/analysis/VtFifoRegions.h"

#include <atomic>
#include <memory>
#include <vector>

namespace juce
{

/** Overlapping frames of N samples assembled from hops read out of a FIFO.

    K slots, slot k starting k hops in (hop = N / K), take every hop at their own
    write positions, so after each hop exactly one slot holds the newest N
    samples in order: the completed frame. A slot is one buffer per channel
    group. Silence costs nothing after its first hop: a silent group writes
    zeros, and a slot already clear is left alone.

    configure() sizes the table (never while the analysis thread runs); build()
    adds slots up to a count and may run beside the analysis thread, which uses
    only slots built before it asked. Everything else belongs to the analysis
    thread, or to any thread while none analyses.
*/
class VtFftFrameSlots
{
public:
    using BufferList = std::vector<AudioBuffer<float>>;

    /** Room for maxSlots slots of channelsPerGroup buffers of frameSize samples;
        no slot is built yet. */
    void configure (int maxSlots, std::vector<int> channelsPerGroup, int frameSize);

    /** Builds slots up to count (at most the room configured). */
    void build (int count);
    int getNumBuilt() const noexcept { return built.load (std::memory_order_acquire); }

    /** Uses the first count slots (at least 1, at most those built): clears them
        and puts slot k at k hops. */
    void use (int count) noexcept;

    /** Clears the slots in use and puts them back at their starting positions. */
    void reset() noexcept;

    /** Clears every slot built; the write positions stay. */
    void clear() noexcept;

    /** Copies one hop (the regions of each group's FIFO storage) into every slot
        in use and returns the slot that then holds a completed frame. groupSilent,
        when given, holds one flag per group: its storage holds only zeros. */
    int writeHop (const AudioBuffer<float>* storage, size_t numGroups, const VtFifoRegions& regions,
                  const std::atomic<bool>* groupSilent = nullptr) noexcept;

    int writeHop (const BufferList& storage, const VtFifoRegions& regions, const std::atomic<bool>* groupSilent = nullptr) noexcept
    {
        return writeHop (storage.data(), storage.size(), regions, groupSilent);
    }

    /** The slot back at position 0, the newest frame in order; -1 when none is. */
    int completedSlot() const noexcept;

    BufferList& getSlot (int k) noexcept { return *slots[(size_t) k]; }
    const BufferList& getSlot (int k) const noexcept { return *slots[(size_t) k]; }
    int getNumInUse() const noexcept { return inUse; }
    int getHop() const noexcept { return hop; }
    int getFrameSize() const noexcept { return frameSize; }
    int getWritePosition (int k) const noexcept;

private:
    std::vector<std::unique_ptr<BufferList>> slots; // sized by configure, filled by build
    std::vector<int> positions;
    std::vector<int> channels;
    std::atomic<int> built { 0 };
    int frameSize = 0, inUse = 0, hop = 0;
};

} // namespace juce
