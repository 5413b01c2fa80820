#include "plugin/core/StoreWriteLog.h"
#include <JuceHeader.h>
#include <cstring>

// Every step between writers and the applier is sequentially consistent. A
// half's marks word and each of its slots hold, in their upper 32 bits, the
// number of the segment they belong to now (its low 32 bits: numbers compared
// by their difference, so they may wrap). A slot's lower half holds the value
// (a float of 0..1 needs 31 bits) and whether it replaced another.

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
constexpr std::uint32_t switchMark = 1u << SNAPSHOT;
constexpr std::uint32_t repeatBit = 0x80000000u, valueBits = 0x7fffffffu, empty = valueBits; // a NaN: no value of 0..1

std::uint32_t number (std::uint64_t s) noexcept { return (std::uint32_t) s; }
std::uint32_t numberIn (std::uint64_t word) noexcept { return (std::uint32_t) (word >> 32); }
std::uint64_t word (std::uint64_t s, std::uint32_t low) noexcept { return ((std::uint64_t) number (s) << 32) | low; }
// A number after `s`: the word belongs to a later use of the memory (this segment was taken).
bool later (std::uint32_t n, std::uint64_t s) noexcept { return (std::int32_t) (n - number (s)) > 0; }
} // namespace

StoreWriteLog::StoreWriteLog (int n)
    : numSegments (juce::jmax (2, n)), segments (std::make_unique<Segment[]> ((size_t) numSegments))
{
    for (int k = 0; k < numSegments; ++k)
        for (auto* half : { &segments[(size_t) k].before, &segments[(size_t) k].after })
        {
            half->marks.store (word ((std::uint64_t) k, 0));
            for (auto& slot : half->slots)
                slot.store (word ((std::uint64_t) k, empty));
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
            if ((current & m) == m || half.marks.compare_exchange_weak (current, current | m))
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

    // The writer's name goes in first, only while the slot is still this
    // segment's: a writer taken out from under never names a later use's write.
    auto& caller = claimed.half->callers[(size_t) index];
    auto named = caller.load();
    do
    {
        if (later (numberIn (named), s))
            return false;
    } while (! caller.compare_exchange_weak (named, word (s, (std::uint32_t) callerTag())));

    auto& slot = claimed.half->slots[(size_t) index];
    auto current = slot.load();

    for (;;)
    {
        const auto n = numberIn (current);
        if (later (n, s))
            return false; // the applier took the slot before this write was in it

        // A value of this segment already there: this write stands for both.
        const auto low = (std::uint32_t) current;
        const bool replaces = n == number (s) && (low & valueBits) != empty;
        if (slot.compare_exchange_weak (current, word (s, bits | (replaces || (n == number (s) && (low & repeatBit) != 0) ? repeatBit : 0u))))
            break;
    }

    if (index == SNAPSHOT)
        seal (s);
    return true;
}

std::uint32_t StoreWriteLog::takeMarks (std::uint64_t s, Half& half) noexcept
{
    return (std::uint32_t) half.marks.exchange (word (s + (std::uint64_t) numSegments, 0));
}

bool StoreWriteLog::takeSlot (std::uint64_t s, Half& half, int index, Record& r) noexcept
{
    const auto taken = half.slots[(size_t) index].exchange (word (s + (std::uint64_t) numSegments, empty));
    const auto low = (std::uint32_t) taken;

    if (numberIn (taken) != number (s) || (low & valueBits) == empty)
        return false; // marked, never filled before the take: its writer writes it again later

    const auto bits = low & valueBits;
    r.index = index;
    std::memcpy (&r.normalised, &bits, sizeof (bits));
    const auto named = half.callers[(size_t) index].load();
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
        for (const auto* half : { &before (s), &after (s) })
        {
            const auto marks = half->marks.load();
            if (numberIn (marks) == number (s) && (marks & mark) != 0)
                return true;
        }
    return false;
}
