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
    also ends the open segment before each of its own changes where anything
    is marked in it, so a write that returned before a change began comes
    before it, and a write that began after it returned comes after it.

    The ring holds `numSegments` segments: one per switch not yet applied
    (the applier ends the open one itself where anything is marked in it,
    and takes it at once). Only SNAPSHOT writes fill it, and a SNAPSHOT
    writer applies its own segment whenever no other thread holds or wants
    the store's right to apply, so the ring fills only while another thread
    holds or wants it for that many switches. Past that the last segment
    cannot end until that thread applies (which ends it,
    endOverflowedSwitch): a later switch stands in for its switch (the one
    replaced never happens: its row is not visited), and a write made after
    its switch is applied after it, one per parameter. So a write made
    between two such switches lands in the row of the latest, not of the one
    it followed; each such write and switch is counted (overflowCount()). The
    result is the state of one order of the calls: the switches in a row,
    then the writes that followed the first of them.

    Nobody waits for a writer. A write publishes its value, marks its
    parameter in the segment (pending from then on: hasPending), publishes
    again, then fills its slot. Every word of the segment's memory (marks,
    slots, writers' names) carries a segment's number: taking a segment puts
    the number of the memory's next use in its marks, in every marked slot
    and name, and in one more slot and name of each half in turn, each in
    one atomic step, so that every word is renumbered at least once in 19
    uses of its memory and no number is trusted across its wrap
    (StoreWriteLog.cpp says how). So a write is in a segment if and only if
    its slot was filled before the applier took that slot: a write the
    applier took out from under (a writer preempted after marking) finds its
    slot renumbered or its segment counted as taken, and writes again in the
    open segment, after everything the applier took, as a write that had
    begun then. Every retry follows another thread's progress (a segment
    ended or taken, or another write to the same word): the
    compare-and-swaps are strong, so none fails unless its word changed.
*/
class StoreWriteLog
{
public:
    static constexpr int defaultSegments = 256;

    struct Record
    {
        int index = -1;
        float normalised = 0.0f; // as the host wrote it, 0..1
        // The writer's name, for tests: of two writers of one slot at once, it may be the other's.
        std::uint64_t caller = 0;
        bool replacedAnother = false; // this write stands for more than one
    };

    /** numSegments >= 2; tests give a small one, so that they reach the bound,
        and start the log as it stands after `segmentsTaken` empty segments,
        so that they reach the point where its numbers wrap. */
    explicit StoreWriteLog (int numSegments = defaultSegments, std::uint64_t segmentsTaken = 0);
    ~StoreWriteLog();

    /** Any thread; never locks, allocates or waits. publish() puts the value
        where readers see it: before the write is marked, so that an applier
        that finds it pending (and leaves the word to it) leaves this value
        there, not an older one; and again once marked, so that an applier
        that claimed the word before the mark, and so found nothing pending,
        finds the word changed and puts nothing of its own there (a host
        value in the word with nothing pending was applied already, or is
        being written again). normalised: 0..1. */
    template <typename Publish>
    void append (int index, float normalised, Publish&& publish) noexcept
    {
        if (index < 0 || index >= NUM_AUTOMATABLE_PARAMS)
            return;

        publish();

        for (;;)
        {
            const auto claimed = claim (index);
            if (auto* o = writerObserver.load (std::memory_order_relaxed))
                o->insideSegment (index);
            publish();
            if (fill (claimed, index, normalised))
                return;
        }
    }
    void append (int index, float normalised) noexcept
    {
        append (index, normalised, [] {});
    }

    /** Whether a write to this parameter is marked and not taken yet, also one
        still being appended. Any thread. */
    bool hasPending (int index) const noexcept;

    /** The applier (one thread at a time): ends the open segment where
        anything is marked in it and takes every write up to it, in order,
        through take (Record). Never waits. */
    template <typename Fn>
    void takeAll (Fn&& take) noexcept
    {
        const auto last = open.load();

        for (auto s = applied.load (std::memory_order_relaxed); s <= last; ++s)
        {
            if (s == open.load())
            {
                // Nothing marked: no write there has returned. One marked
                // from now on comes after this applier's change.
                if (isEmpty (s))
                    return;
                seal (s); // every segment before it is taken: there is room
            }
            takeSegment (s, take);
        }
    }

    /** The applier: only the segments a switch has ended when it begins, never
        the open one (so a stream of switches cannot keep it going). */
    template <typename Fn>
    void takeEnded (Fn&& take) noexcept
    {
        const auto end = open.load();

        for (auto s = applied.load (std::memory_order_relaxed); s < end; ++s)
            takeSegment (s, take);
    }

    /** The applier: ends the open segment where a switch could not end it
        because the ring was full, once there is room, so that the switch is
        taken as one that ended its segment. */
    void endOverflowedSwitch() noexcept;

    /** Whether a switch has ended a segment that has not been taken. Any thread. */
    bool hasEnded() const noexcept { return applied.load() < open.load(); }
    std::uint64_t overflowCount() const noexcept { return overflows.load(); }
    int getNumSegments() const noexcept { return numSegments; }

    /** Hears each write from inside its segment, after it is marked and before
        its value is published again (for tests: they hold a writer there, as a
        thread preempted mid-write). */
    struct WriterObserver
    {
        virtual ~WriterObserver() = default;
        virtual void insideSegment (int index) = 0;
    };
    void setWriterObserver (WriterObserver* o) noexcept { writerObserver.store (o); }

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
    bool fill (Claim, int index, float normalised) noexcept;
    bool seal (std::uint64_t s) noexcept;
    Segment& at (std::uint64_t s) const noexcept;
    std::uint32_t closeMarks (std::uint64_t s, Half&) noexcept;
    bool takeSlot (std::uint64_t s, Half&, int index, Record&) noexcept;
    void renumber (std::uint64_t s, Half&, int index) noexcept;
    int renumberedInTurn (std::uint64_t s) const noexcept;

    template <typename Fn>
    void takeHalf (std::uint64_t s, Half& half, int inTurn, Fn& take) noexcept
    {
        // Closed to writers first; then every write of the half, then its
        // switch. Only marked slots can hold a write: the others keep their
        // number, except one a take renumbers in turn, which no step of the
        // take reads, so it may come first (renumber says why no writer
        // needs an order either).
        const auto marks = closeMarks (s, half);
        Record r;

        if ((marks & (1u << inTurn)) == 0)
            renumber (s, half, inTurn);

        for (auto writes = marks & ~switchMark; writes != 0; writes &= writes - 1)
            if (takeSlot (s, half, __builtin_ctz (writes), r))
                take (r);

        if ((marks & switchMark) != 0 && takeSlot (s, half, SNAPSHOT, r))
            take (r);
    }

    template <typename Fn>
    void takeSegment (std::uint64_t s, Fn& take) noexcept
    {
        // The segment's writes and switch, then (past the bound) the writes made after it.
        const auto inTurn = renumberedInTurn (s);
        auto& segment = at (s);
        takeHalf (s, before (segment), inTurn, take);
        takeHalf (s, after (segment), inTurn, take);
        applied.store (s + 1);
    }

    bool isEmpty (std::uint64_t s) const noexcept;
    Half& before (std::uint64_t s) const noexcept;
    Half& after (std::uint64_t s) const noexcept;
    static Half& before (Segment&) noexcept;
    static Half& after (Segment&) noexcept;

    static_assert (NUM_AUTOMATABLE_PARAMS <= 32, "one mark per parameter");
    static constexpr std::uint32_t switchMark = 1u << SNAPSHOT;
    // Every word of a memory is renumbered at least once in this many of its uses.
    static constexpr std::uint64_t renumberingRound = NUM_AUTOMATABLE_PARAMS;

    const int numSegments;
    std::unique_ptr<Segment[]> segments;
    // Segments before `applied` are taken; `open` takes the writes now; those
    // between are ended, waiting to be taken.
    std::atomic<std::uint64_t> open { 0 }, applied { 0 };
    std::atomic<std::uint64_t> overflows { 0 };
    std::atomic<WriterObserver*> writerObserver { nullptr };
};
