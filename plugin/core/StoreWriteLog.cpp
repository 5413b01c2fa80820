#include "plugin/core/StoreWriteLog.h"
#include <JuceHeader.h>
#include <cstring>

// Every step between writers and the applier is sequentially consistent,
// except a take's renumbering of unmarked words (renumber says why).
//
// Numbers. `open` and `applied` count segments in 64 bits: each step of them
// ends or takes a segment, which costs at least an atomic read-modify-write,
// so even at one a nanosecond they would wrap after 2^64 ns, 584 years; they
// are compared as they are. The words of a half carry, in their upper 32
// bits, the low 32 bits of a segment's number. Its marks carry the number of
// the segment that uses the memory now: each take puts the next use's in
// them. A slot or a writer's name carries that number once a write of the
// use is in it; the next use's once the take has passed it (every marked
// one, and one unmarked one of each half, in turn); or else an older use's,
// one of the last 19, since the turns come round every 19 uses. No two of
// those 20 uses agree in their low 32 bits (20 x numSegments < 2^32), so a
// writer tells a slot taken (the next use's number, or `applied` past its
// segment) from one not taken yet exactly, and the applier tells a write of
// this use from an older word. A number could come round only after 2^32
// segments, which a writer would have to spend stalled between two of its
// own instructions: between its read of `open` and the marks'
// compare-and-swap (markIn does not look at `applied`), or between its look
// at `applied` and a slot's or name's compare-and-swap (at 35,000 segments
// a second, 34 hours).
//
// A slot's lower half holds the value (a float of 0..1 needs 31 bits) and
// whether it replaced another.

struct StoreWriteLog::Half
{
    std::atomic<std::uint64_t> marks { 0 };
    std::array<std::atomic<std::uint64_t>, NUM_AUTOMATABLE_PARAMS> slots {}, callers {};
};

// Writes before the segment's switch, and (only in a last segment that could
// not end) the writes made after it.
struct StoreWriteLog::Segment
{
    Half before, after;
};

namespace
{
constexpr std::uint32_t repeatBit = 0x80000000u, valueBits = 0x7fffffffu, empty = valueBits; // a NaN: no value of 0..1

std::uint32_t number (std::uint64_t s) noexcept { return (std::uint32_t) s; }
std::uint32_t numberIn (std::uint64_t word) noexcept { return (std::uint32_t) (word >> 32); }
std::uint64_t word (std::uint64_t s, std::uint32_t low) noexcept { return ((std::uint64_t) number (s) << 32) | low; }
} // namespace

StoreWriteLog::StoreWriteLog (int n, std::uint64_t segmentsTaken)
    : numSegments (juce::jmax (2, n)), segments (std::make_unique<Segment[]> ((size_t) numSegments))
{
    jassert ((std::uint64_t) numSegments * (renumberingRound + 1) < (1ull << 32));

    // The last rounds of takes are made for real, so that every word holds
    // the number those takes leave in it; before them, each word holds the
    // number of its memory's first use in them.
    const auto round = juce::jmin (segmentsTaken, (std::uint64_t) numSegments * renumberingRound);
    const auto start = segmentsTaken - round;
    const auto memories = (std::uint64_t) numSegments;

    for (std::uint64_t k = 0; k < memories; ++k)
    {
        const auto firstUse = start + (k + memories - start % memories) % memories;
        for (auto* half : { &at (firstUse).before, &at (firstUse).after })
        {
            half->marks.store (word (firstUse, 0));
            for (auto& slot : half->slots)
                slot.store (word (firstUse, empty));
            for (auto& caller : half->callers)
                caller.store (word (firstUse, 0));
        }
    }

    open = applied = start;
    auto none = [] (const Record&) {};
    for (auto s = start; s != segmentsTaken; ++s)
    {
        seal (s);
        takeSegment (s, none);
    }
}

StoreWriteLog::~StoreWriteLog() = default;

std::uint64_t StoreWriteLog::callerTag() noexcept
{
    // Small, so that a slot's writer fits beside its segment's number in one word.
    static std::atomic<std::uint32_t> threads { 0 };
    thread_local const auto tag = threads.fetch_add (1) + 1;
    return tag;
}

StoreWriteLog::Segment& StoreWriteLog::at (std::uint64_t s) const noexcept
{
    return segments[(size_t) (s % (std::uint64_t) numSegments)];
}

StoreWriteLog::Half& StoreWriteLog::before (Segment& segment) noexcept { return segment.before; }
StoreWriteLog::Half& StoreWriteLog::after (Segment& segment) noexcept { return segment.after; }
StoreWriteLog::Half& StoreWriteLog::before (std::uint64_t s) const noexcept { return at (s).before; }
StoreWriteLog::Half& StoreWriteLog::after (std::uint64_t s) const noexcept { return at (s).after; }

bool StoreWriteLog::seal (std::uint64_t s) noexcept
{
    if (open.load() != s)
        return true; // ended already

    if (s + 1 - applied.load() >= (std::uint64_t) numSegments)
        return false; // no free segment to open

    open.compare_exchange_strong (s, s + 1);
    return true;
}

StoreWriteLog::Claim StoreWriteLog::claim (int index) noexcept
{
    const bool isSwitch = index == SNAPSHOT;
    const auto mark = 1u << index;

    // Marks `mark` in the half while it belongs to segment s; false once taken.
    const auto markIn = [] (Half& half, std::uint64_t s, std::uint32_t m, bool stopAtSwitch, bool& switched) {
        auto current = half.marks.load();
        for (;;)
        {
            if (numberIn (current) != number (s))
                return false;
            if (stopAtSwitch && (current & switchMark) != 0)
            {
                switched = true;
                return false;
            }
            if ((current & m) == m || half.marks.compare_exchange_strong (current, current | m))
                return true;
        }
    };

    for (;;)
    {
        const auto s = open.load();
        bool switched = false;

        if (markIn (before (s), s, mark, true, switched))
            return { s, &before (s) };
        if (! switched)
            continue; // taken meanwhile: another thread made progress

        // A switch ends this segment: what comes after it goes to the next.
        if (seal (s))
            continue;

        // The ring is full and this is its last segment: a write goes
        // after its switch, a switch stands in for the one there.
        overflows.fetch_add (1);

        if (isSwitch)
            return { s, &before (s) };
        if (markIn (after (s), s, mark, false, switched))
            return { s, &after (s) };
    }
}

bool StoreWriteLog::fill (Claim claimed, int index, float normalised) noexcept
{
    const auto s = claimed.segment;
    std::uint32_t bits;
    std::memcpy (&bits, &normalised, sizeof (bits));
    bits &= valueBits; // 0..1: the sign is 0

    // Taken: the word carries the number the take puts in (that of the
    // memory's next use), or the segment is counted as taken. A word not
    // taken yet carries this segment's number or an older use's.
    const auto next = number (s + (std::uint64_t) numSegments);
    const auto taken = [this, s, next] (std::uint64_t w) { return numberIn (w) == next || applied.load() > s; };

    // The writer's name goes in first, only while the slot is still this
    // segment's: a writer taken out from under never names a later use's write.
    auto& caller = claimed.half->callers[(size_t) index];
    auto named = caller.load();
    do
    {
        if (taken (named))
            return false;
    } while (! caller.compare_exchange_strong (named, word (s, (std::uint32_t) callerTag())));

    auto& slot = claimed.half->slots[(size_t) index];
    auto current = slot.load();

    for (;;)
    {
        if (taken (current))
            return false;

        // A value of this segment already there: this write stands for both
        // (and for whatever that one stood for).
        const auto low = (std::uint32_t) current;
        const bool standsForMore = numberIn (current) == number (s) && ((low & valueBits) != empty || (low & repeatBit) != 0);
        if (slot.compare_exchange_strong (current, word (s, bits | (standsForMore ? repeatBit : 0u))))
            break;
    }

    if (index == SNAPSHOT)
        seal (s);
    return true;
}

std::uint32_t StoreWriteLog::closeMarks (std::uint64_t s, Half& half) noexcept
{
    const auto marks = half.marks.exchange (word (s + (std::uint64_t) numSegments, 0));
    return numberIn (marks) == number (s) ? (std::uint32_t) marks : 0u;
}

void StoreWriteLog::renumber (std::uint64_t s, Half& half, int index) noexcept
{
    // Unmarked: no writer fills it before its memory's next use (only one
    // stalled past its segment, whose compare-and-swap fails on any change).
    // A writer of that use that still reads the older number finds it
    // taken by nobody, and its compare-and-swap, which reads the latest
    // word, tries again: no order with other steps is needed.
    const auto next = s + (std::uint64_t) numSegments;
    half.slots[(size_t) index].store (word (next, empty), std::memory_order_relaxed);
    half.callers[(size_t) index].store (word (next, 0), std::memory_order_relaxed);
}

bool StoreWriteLog::isEmpty (std::uint64_t s) const noexcept
{
    const auto& segment = at (s);
    return segment.before.marks.load() == word (s, 0) && segment.after.marks.load() == word (s, 0);
}

int StoreWriteLog::renumberedInTurn (std::uint64_t s) const noexcept
{
    return (int) ((s / (std::uint64_t) numSegments) % renumberingRound);
}

bool StoreWriteLog::takeSlot (std::uint64_t s, Half& half, int index, Record& r) noexcept
{
    // Marked, so renumbered: a writer that fills it after this sees it taken.
    const auto next = s + (std::uint64_t) numSegments;
    const auto taken = half.slots[(size_t) index].exchange (word (next, empty));
    const auto named = half.callers[(size_t) index].exchange (word (next, 0));
    const auto low = (std::uint32_t) taken;

    if (numberIn (taken) != number (s) || (low & valueBits) == empty)
        return false; // never filled before the take: its writer writes it again later

    const auto bits = low & valueBits;
    r.index = index;
    std::memcpy (&r.normalised, &bits, sizeof (bits));
    r.caller = numberIn (named) == number (s) ? (std::uint32_t) named : 0u;
    r.replacedAnother = (low & repeatBit) != 0;
    return true;
}

void StoreWriteLog::endOverflowedSwitch() noexcept
{
    // A switch seals its segment as it fills; one still open with a switch
    // in it found no room (or its writer is about to seal it: sealing first
    // is the same).
    const auto s = open.load();
    const auto marks = before (s).marks.load();

    if (numberIn (marks) == number (s) && (marks & switchMark) != 0)
        seal (s);
}

bool StoreWriteLog::hasPending (int index) const noexcept
{
    const auto mark = 1u << index;
    for (auto s = applied.load(); s <= open.load(); ++s)
    {
        const auto& segment = at (s);
        for (const auto* half : { &segment.before, &segment.after })
        {
            const auto marks = half->marks.load();
            if (numberIn (marks) == number (s) && (marks & mark) != 0)
                return true;
        }
    }
    return false;
}
