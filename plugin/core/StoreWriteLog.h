#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include "plugin/core/AutomatableParamIndex.h"

/** The host's value writes on their way into the store's order.

    A write never locks, allocates, waits or yields, on any thread: it lands
    in the open segment, a slot per parameter, where a later write to the same
    parameter replaces it. Within a segment nothing but host writes to other
    parameters comes between two writes to one parameter, and those fall in
    one undo step, so the later write alone gives the same result. A SNAPSHOT
    write ends its segment: it is applied after every other write of the
    segment, and the writes after it land in the next one. The thread applying
    the store's changes (one at a time, holding the store's right to apply)
    also ends the open segment before each of its own changes, so a write that
    returned before a change began comes before it, and a write that began
    after it returned comes after it.

    The ring holds `numSegments` segments: one per switch (or applied change)
    not yet applied. Only SNAPSHOT writes fill it, and a SNAPSHOT writer applies
    its own segment whenever nobody else holds the right, so the ring fills
    only while another thread holds the right for that many switches. Past
    that the last segment cannot end until that thread lets go (which ends
    it, endOverflowedSwitch): a later switch stands in for its switch
    (the one replaced never happens: its row is not visited), and a write made
    after its switch is applied after it, one per parameter. So a write made
    between two such switches lands in the row of the latest, not of the one
    it followed; each such write and switch is counted (overflowCount()). The
    result is the state of one order of the calls: the switches in a row,
    then the writes that followed the first of them.

    Taking a segment: the applier ends it (sealing), then waits until no writer
    is inside it. A writer enters the open segment, then checks it is still
    open (both sequentially consistent, so either the writer sees the seal and
    moves on, or the applier sees the writer and waits for its few stores);
    no writer ever waits for the applier or for another writer.
*/
class StoreWriteLog
{
public:
    static constexpr int defaultSegments = 256;

    struct Record
    {
        int index = -1;
        float real = 0.0f;       // the value in the store's units
        float normalised = 0.0f; // as the host wrote it
        // The writer's name, for tests: of two writers of one slot at once, it may be the other's.
        std::uint64_t caller = 0;
        bool replacedAnother = false; // this write stands for more than one
    };

    /** numSegments >= 2; tests give a small one, so that they reach the bound. */
    explicit StoreWriteLog (int numSegments = defaultSegments);
    ~StoreWriteLog();

    /** Any thread; never locks, allocates or waits. publish() puts the value
        where readers see it, once the write is marked in its segment (so an
        applier that finds no write pending for a parameter knows that any
        host value it sees in that parameter's word was applied already). */
    template <typename Publish>
    void append (int index, float real, float normalised, Publish&& publish) noexcept
    {
        if (index < 0 || index >= NUM_AUTOMATABLE_PARAMS)
            return;

        const auto claimed = claim (index);
        publish();
        fill (claimed, index, real, normalised);
    }
    void append (int index, float real, float normalised) noexcept
    {
        append (index, real, normalised, [] {});
    }

    /** Whether a write to this parameter is marked and not taken yet, also one
        still being appended. Any thread. */
    bool hasPending (int index) const noexcept;

    /** The applier (one thread at a time): whether every segment up to the one
        open now is free of writers, when mayWait is false (a writer's own
        turn), else after waiting for them; then each write in order, through
        take (Record), the open segment's too. False: stopped at a segment a
        writer is still inside (nothing of it or after it taken). */
    template <typename Fn>
    bool takeAll (bool mayWait, Fn&& take) noexcept
    {
        const auto last = open.load();

        for (auto s = applied.load (std::memory_order_relaxed); s <= last; ++s)
        {
            if (s == open.load() && ! seal (s))
                return false; // cannot happen: every segment before it is taken

            if (! takeSegment (s, mayWait, take))
                return false;
        }

        return true;
    }

    /** The applier: only the segments a switch has ended when it begins, never
        the open one (so a stream of switches cannot keep it going). */
    template <typename Fn>
    bool takeEnded (Fn&& take) noexcept
    {
        const auto end = open.load();

        for (auto s = applied.load (std::memory_order_relaxed); s < end; ++s)
            if (! takeSegment (s, false, take))
                return false;
        return true;
    }

    /** The applier: ends the open segment where a switch could not end it
        because the ring was full, once there is room, so that the switch is
        taken as one that ended its segment. */
    void endOverflowedSwitch() noexcept;

    /** Whether a switch has ended a segment that has not been taken and no
        writer is inside it now. Any thread. */
    bool hasEndedReady() const noexcept;
    std::uint64_t overflowCount() const noexcept { return overflows.load(); }
    int getNumSegments() const noexcept { return numSegments; }

    /** Names the calling thread in the records it makes (pthread's own id). */
    static std::uint64_t callerTag() noexcept;

private:
    struct Half;
    struct Segment;
    struct Claim
    {
        std::uint64_t segment;
        Half* half;
    };

    Claim claim (int index) noexcept;
    static void markIn (Half&, std::uint32_t mark) noexcept;
    void fill (Claim, int index, float real, float normalised) noexcept;
    bool seal (std::uint64_t s) noexcept;
    bool enter (std::uint64_t s) noexcept;
    void leave (std::uint64_t s) noexcept;
    Segment& at (std::uint64_t s) const noexcept;
    bool waitForWriters (std::uint64_t s, bool mayWait) const noexcept;
    std::uint32_t takeMarks (std::uint64_t s, bool after) noexcept;
    Record read (std::uint64_t s, bool after, int index) const noexcept;

    template <typename Fn>
    bool takeSegment (std::uint64_t s, bool mayWait, Fn& take) noexcept
    {
        if (! waitForWriters (s, mayWait))
            return false;

        // Every write of the segment, then its switch, then (past the bound)
        // the writes made after it.
        auto marks = takeMarks (s, false);
        const auto snapshot = marks & (1u << SNAPSHOT);
        marks &= ~snapshot;

        for (int i = 0; marks != 0; ++i, marks >>= 1)
            if ((marks & 1u) != 0)
                take (read (s, false, i));

        if (snapshot != 0)
            take (read (s, false, SNAPSHOT));

        marks = takeMarks (s, true);
        for (int i = 0; marks != 0; ++i, marks >>= 1)
            if ((marks & 1u) != 0)
                take (read (s, true, i));

        applied.store (s + 1);
        return true;
    }

    static_assert (NUM_AUTOMATABLE_PARAMS <= 32, "one mark per parameter");

    const int numSegments;
    std::unique_ptr<Segment[]> segments;
    // Segments before `applied` are taken; `open` takes the writes now; those
    // between are ended, waiting to be taken.
    std::atomic<std::uint64_t> open { 0 }, applied { 0 };
    std::atomic<std::uint64_t> overflows { 0 };
    std::uint32_t repeatsTaken = 0; // the applier's: of the half being taken
};
