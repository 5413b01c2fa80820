#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include "plugin/core/AutomatableParamIndex.h"

/** The host's value writes on their way into the store's order.

    Any thread (the audio thread included) appends a write without locking,
    allocating or waiting; whichever thread applies the store's changes next
    takes them out in the order they were appended, so each thread's writes
    keep their order and a write appended before another began comes first.

    Bounded: a ring of `capacity` records (a bounded multi-producer queue with
    a sequence word per cell, in the manner of juce::AbstractFifo's indices).
    The ring fills only while the thread applying the store's changes stalls
    for a thousand host writes. A writer that may wait then helps empty it
    (the store decides); one that may not (the audio thread) keeps its write
    in its parameter's overflow slot instead (a later write to the same
    parameter replaces it), and every write goes there until the slots have
    been taken: nothing is dropped, and what reached the slots is applied
    after the ring, in index order (a slot written while it was being taken
    may be taken twice, with the same write). overflowCount() says how often
    that happened.
*/
class StoreWriteLog
{
public:
    static constexpr std::uint64_t capacity = 1024;

    struct Record
    {
        int index = -1;
        float real = 0.0f;       // the value in the store's units
        float normalised = 0.0f; // as the host wrote it
        std::uint64_t caller = 0;
    };

    StoreWriteLog() noexcept;

    /** Any thread; never locks, allocates or waits. False when the ring is
        full, or while overflow slots wait to be taken: nothing was written. */
    bool tryAppend (int index, float real, float normalised) noexcept;
    /** Keeps the write in its parameter's overflow slot instead. Any thread; no wait. */
    void appendToOverflow (int index, float real, float normalised) noexcept;
    /** tryAppend, or the overflow slot when that fails. */
    void append (int index, float real, float normalised) noexcept
    {
        if (! tryAppend (index, real, normalised))
            appendToOverflow (index, real, normalised);
    }

    /** The consumer (one thread at a time): the oldest record, if it is ready
        and was appended before `upTo` (see appendedSoFar). */
    bool takeNext (Record& record, std::uint64_t upTo = ~std::uint64_t {}) noexcept;

    /** After the ring, for the consumer: each filled overflow slot, in index
        order, once every write the ring took before them has been taken. */
    template <typename Fn>
    void takeOverflow (Fn&& apply) noexcept
    {
        if (! overflowTakeable())
            return;

        auto filled = overflowMask.exchange (0);

        for (int i = 0; filled != 0; ++i, filled >>= 1)
            if ((filled & 1u) != 0)
                apply (overflow[(size_t) i].read (i));
    }

    /** Whether a record is ready to take (a write still being appended is not). Any thread. */
    bool hasReady() const noexcept;
    /** Where the ring's writers have got to: once the consumer has taken up to
        here, every write appended before this was read has been taken. */
    std::uint64_t appendedSoFar() const noexcept { return tail.load(); }
    bool takenUpTo (std::uint64_t position) const noexcept { return head.load() >= position && overflowMask.load() == 0; }
    /** Whether slots are filled and the ring holds nothing older than them. */
    bool overflowTakeable() const noexcept { return overflowMask.load() != 0 && tail.load() == head.load(); }
    std::uint64_t overflowCount() const noexcept { return overflows.load(); }

    /** Names the calling thread in the records it makes: pthread's own id, which
        costs nothing and, unlike a thread_local, never allocates on first use. */
    static std::uint64_t callerTag() noexcept;

private:
    struct Cell
    {
        std::atomic<std::uint64_t> sequence { 0 };
        Record record;
    };

    // The latest overflowed write of one parameter, each half one lock-free word.
    struct Slot
    {
        std::atomic<std::uint64_t> values { 0 }, caller { 0 };
        void write (const Record& r) noexcept;
        Record read (int index) const noexcept;
    };

    static constexpr std::uint64_t mask = capacity - 1;
    static_assert ((capacity & mask) == 0, "a power of two");
    static_assert (NUM_AUTOMATABLE_PARAMS <= 32, "one overflow bit per parameter");

    std::array<Cell, capacity> cells;
    std::atomic<std::uint64_t> tail { 0 }, head { 0 };
    std::array<Slot, NUM_AUTOMATABLE_PARAMS> overflow;
    std::atomic<std::uint32_t> overflowMask { 0 };
    std::atomic<std::uint64_t> overflows { 0 };
};
