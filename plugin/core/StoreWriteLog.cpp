#include "plugin/core/StoreWriteLog.h"
#include <JuceHeader.h>
#include <cstring>
#include <pthread.h>

// The orderings are sequentially consistent where a writer hands its record to
// the thread applying the store's changes: a writer appends, then tries to
// take over applying; the thread applying lets go, then looks for records. One
// of the two always sees the other's step, so no record is left behind.

StoreWriteLog::StoreWriteLog() noexcept
{
    for (std::uint64_t i = 0; i < capacity; ++i)
        cells[(size_t) i].sequence.store (i, std::memory_order_relaxed);
}

std::uint64_t StoreWriteLog::callerTag() noexcept
{
    return (std::uint64_t) pthread_self();
}

void StoreWriteLog::Slot::write (const Record& r) noexcept
{
    std::uint32_t real, normalised;
    std::memcpy (&real, &r.real, sizeof (real));
    std::memcpy (&normalised, &r.normalised, sizeof (normalised));
    values.store (((std::uint64_t) real << 32) | normalised);
    caller.store (r.caller);
}

StoreWriteLog::Record StoreWriteLog::Slot::read (int index) const noexcept
{
    const auto word = values.load();
    const auto real = (std::uint32_t) (word >> 32), normalised = (std::uint32_t) word;
    Record r;
    r.index = index;
    std::memcpy (&r.real, &real, sizeof (real));
    std::memcpy (&r.normalised, &normalised, sizeof (normalised));
    r.caller = caller.load();
    return r;
}

bool StoreWriteLog::tryAppend (int index, float real, float normalised) noexcept
{
    // Once a write has gone to the slots, later ones follow it there, so no
    // thread's writes overtake each other.
    if (overflowMask.load() != 0)
        return false;

    auto position = tail.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[(size_t) (position & mask)];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        const auto difference = (std::int64_t) (sequence - position);

        if (difference == 0)
        {
            if (tail.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.record = { index, real, normalised, callerTag() };
                cell.sequence.store (position + 1);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false; // full
        }
        else
        {
            position = tail.load (std::memory_order_relaxed);
        }
    }
}

void StoreWriteLog::appendToOverflow (int index, float real, float normalised) noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS))
        return;

    overflow[(size_t) index].write ({ index, real, normalised, callerTag() });
    overflowMask.fetch_or (1u << index);
    overflows.fetch_add (1, std::memory_order_relaxed);
}

bool StoreWriteLog::takeNext (Record& record, std::uint64_t upTo) noexcept
{
    const auto position = head.load (std::memory_order_relaxed);
    auto& cell = cells[(size_t) (position & mask)];

    if (position >= upTo || cell.sequence.load() != position + 1)
        return false;

    record = cell.record;
    cell.sequence.store (position + capacity, std::memory_order_release);
    head.store (position + 1, std::memory_order_relaxed);
    return true;
}

bool StoreWriteLog::hasReady() const noexcept
{
    const auto position = head.load (std::memory_order_relaxed);
    return cells[(size_t) (position & mask)].sequence.load() == position + 1 || overflowTakeable();
}
