/*
 * Builds overlapping frames by writing the same incoming hop into several slots, each at its own
 * staggered position. A slot whose position wraps to 0 holds a complete frame, which must be read
 * before the next writeHop overwrites its start. configure, build and use have to run in that
 * order before hops are written.
 */
#include "library/analysis/VtFftFrameSlots.h"

namespace juce
{

// Drops every slot and leaves the hop at 0, so writeHop writes nothing and returns -1 until build
// and use have run.
void VtFftFrameSlots::configure (int maxSlots, std::vector<int> channelsPerGroup, int size)
{
    slots.clear();
    slots.resize ((size_t) jmax (1, maxSlots));
    positions.assign (slots.size(), 0);
    channels = std::move (channelsPerGroup);
    frameSize = jmax (1, size);
    built.store (0);
    inUse = 0;
    hop = 0;
}

// Continues after the slots already built, so a repeated call only adds the missing ones, up to
// the number given to configure.
void VtFftFrameSlots::build (int count)
{
    const auto wanted = jmin (count, (int) slots.size());

    // A slot past the count is never touched by the analysis thread, so it is
    // built here and the count published after it.
    for (auto k = built.load(); k < wanted; ++k)
    {
        auto slot = std::make_unique<BufferList>();

        for (auto c : channels)
        {
            slot->emplace_back (jmax (0, c), frameSize);
            slot->back().clear();
        }

        slots[(size_t) k] = std::move (slot);
        built.store (k + 1, std::memory_order_release);
    }
}

void VtFftFrameSlots::use (int count) noexcept
{
    // At least 1 even when nothing is built, which keeps the division below valid.
    inUse = jlimit (1, jmax (1, getNumBuilt()), count);
    hop = frameSize / inUse;
    reset();
}

void VtFftFrameSlots::reset() noexcept
{
    for (int k = 0; k < inUse && k < getNumBuilt(); ++k)
    {
        for (auto& b : *slots[(size_t) k])
            b.clear();

        // With 2048 samples and 4 slots the hop is 512 and the slots start at 0, 512, 1024 and
        // 1536, so the last one completes first, with zeros before its first 512 samples.
        positions[(size_t) k] = k * hop;
    }
}

// Empties the samples but keeps the positions, so the stagger of the slots is preserved.
void VtFftFrameSlots::clear() noexcept
{
    for (int k = 0; k < getNumBuilt(); ++k)
        for (auto& b : *slots[(size_t) k])
            b.clear();
}

int VtFftFrameSlots::getWritePosition (int k) const noexcept
{
    return isPositiveAndBelow (k, inUse) ? positions[(size_t) k] : -1;
}

int VtFftFrameSlots::writeHop (const AudioBuffer<float>* fifo, size_t numGroups, const VtFifoRegions& r,
                               const std::atomic<bool>* groupSilent) noexcept
{
    const auto numSlots = jmin (inUse, getNumBuilt());

    for (int k = 0; k < numSlots; ++k)
    {
        auto& slot = *slots[(size_t) k];
        const auto position = positions[(size_t) k];

        for (size_t g = 0; g < slot.size() && g < numGroups; ++g)
        {
            auto& dest = slot[g];
            const auto silent = groupSilent != nullptr && groupSilent[g].load (std::memory_order_acquire);

            // A silent group whose buffer is already clear needs no work; one with older audio
            // gets zeros over just this hop.
            if (silent && dest.hasBeenCleared())
                continue;

            for (int c = 0; c < jmin (dest.getNumChannels(), fifo[g].getNumChannels()); ++c)
            {
                if (silent)
                {
                    dest.clear (c, position, r.total());
                    continue;
                }

                // From raw pointers: copying from the buffer would read its clear
                // flag, which the producer writes on the audio thread.
                dest.copyFrom (c, position, fifo[g].getReadPointer (c, r.start1), r.size1);

                if (r.size2 > 0)
                    dest.copyFrom (c, position + r.size1, fifo[g].getReadPointer (c, r.start2), r.size2);
            }
        }

        // Advances for silent groups too, since all groups of a slot share one position.
        positions[(size_t) k] = (position + r.total()) % frameSize;
    }

    return completedSlot();
}

int VtFftFrameSlots::completedSlot() const noexcept
{
    for (int k = 0; k < inUse; ++k)
        if (positions[(size_t) k] == 0)
            return k;

    return -1;
}

} // namespace juce
