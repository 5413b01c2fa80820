#include "plugin/core/StoreWriteLog.h"
#include <JuceHeader.h>
#include <cstring>
#include <pthread.h>
#include <thread>

// Every step between writers and the applier is sequentially consistent: a
// writer's entering and the applier's sealing each read what the other wrote
// (see the class comment), and a writer's stores are seen by the applier that
// waited for it to leave.

struct StoreWriteLog::Half
{
    std::atomic<std::uint32_t> marks { 0 }, repeats { 0 };
    std::array<std::atomic<std::uint64_t>, NUM_AUTOMATABLE_PARAMS> values {}, callers {};
};

// Writes before the segment's switch, and (only in a last segment that could
// not end) the writes made after it.
struct StoreWriteLog::Segment
{
    std::atomic<int> writers { 0 };
    Half before, after;
};

namespace
{
constexpr std::uint32_t switchMark = 1u << SNAPSHOT;

std::uint64_t pack (float real, float normalised) noexcept
{
    std::uint32_t r, n;
    std::memcpy (&r, &real, sizeof (r));
    std::memcpy (&n, &normalised, sizeof (n));
    return ((std::uint64_t) r << 32) | n;
}
} // namespace

StoreWriteLog::StoreWriteLog (int n)
    : numSegments (juce::jmax (2, n)), segments (std::make_unique<Segment[]> ((size_t) numSegments))
{
}

StoreWriteLog::~StoreWriteLog() = default;

std::uint64_t StoreWriteLog::callerTag() noexcept
{
    return (std::uint64_t) pthread_self();
}

StoreWriteLog::Segment& StoreWriteLog::at (std::uint64_t s) const noexcept
{
    return segments[(size_t) (s % (std::uint64_t) numSegments)];
}

bool StoreWriteLog::seal (std::uint64_t s) noexcept
{
    if (open.load() != s)
        return true; // ended already

    if (s + 1 - applied.load() >= (std::uint64_t) numSegments)
        return false; // no free segment to open

    open.compare_exchange_strong (s, s + 1);
    return true;
}

bool StoreWriteLog::enter (std::uint64_t s) noexcept
{
    at (s).writers.fetch_add (1);

    if (open.load() == s)
        return true;

    leave (s); // ended meanwhile: the next one is open
    return false;
}

void StoreWriteLog::leave (std::uint64_t s) noexcept
{
    at (s).writers.fetch_sub (1);
}

void StoreWriteLog::markIn (Half& half, std::uint32_t mark) noexcept
{
    if ((half.marks.fetch_or (mark) & mark) != 0 && (half.repeats.load() & mark) == 0)
        half.repeats.fetch_or (mark);
}

StoreWriteLog::Claim StoreWriteLog::claim (int index) noexcept
{
    const bool isSwitch = index == SNAPSHOT;
    const auto mark = 1u << index;

    for (;;)
    {
        const auto s = open.load();
        if (! enter (s))
            continue; // another thread ended it: that thread made progress

        auto& segment = at (s);
        const auto marks = isSwitch ? segment.before.marks.fetch_or (switchMark) : segment.before.marks.load();

        // A switch ends this segment: what comes after it goes to the next.
        if ((marks & switchMark) != 0)
        {
            if (seal (s))
            {
                leave (s);
                continue;
            }

            // The ring is full and this is its last segment: a write goes
            // after its switch, a switch stands in for the one there.
            overflows.fetch_add (1);

            if (! isSwitch)
            {
                markIn (segment.after, mark);
                return { s, &segment.after };
            }
        }
        else if (! isSwitch)
        {
            markIn (segment.before, mark);
        }

        return { s, &segment.before }; // entered: fill() leaves
    }
}

void StoreWriteLog::fill (Claim claimed, int index, float real, float normalised) noexcept
{
    claimed.half->values[(size_t) index].store (pack (real, normalised));
    claimed.half->callers[(size_t) index].store (callerTag());

    if (index == SNAPSHOT)
        seal (claimed.segment);

    leave (claimed.segment);
}

void StoreWriteLog::endOverflowedSwitch() noexcept
{
    // A switch seals its segment as it leaves; one still open with a switch
    // in it found no room (or its writer is about to seal it: sealing first
    // is the same).
    const auto s = open.load();

    if ((at (s).before.marks.load() & switchMark) != 0)
        seal (s);
}

bool StoreWriteLog::hasEndedReady() const noexcept
{
    const auto s = applied.load();
    return s < open.load() && at (s).writers.load() == 0;
}

bool StoreWriteLog::hasPending (int index) const noexcept
{
    const auto mark = 1u << index;
    for (auto s = applied.load(); s <= open.load(); ++s)
        if (((at (s).before.marks.load() | at (s).after.marks.load()) & mark) != 0)
            return true;
    return false;
}

bool StoreWriteLog::waitForWriters (std::uint64_t s, bool mayWait) const noexcept
{
    // A writer inside takes a few stores and never waits for anyone.
    while (at (s).writers.load() != 0)
    {
        if (! mayWait)
            return false;
        std::this_thread::yield();
    }

    return true;
}

std::uint32_t StoreWriteLog::takeMarks (std::uint64_t s, bool after) noexcept
{
    auto& half = after ? at (s).after : at (s).before;
    repeatsTaken = half.repeats.exchange (0);
    return half.marks.exchange (0);
}

StoreWriteLog::Record StoreWriteLog::read (std::uint64_t s, bool after, int index) const noexcept
{
    const auto& segment = after ? at (s).after : at (s).before;
    const auto word = segment.values[(size_t) index].load();
    const auto real = (std::uint32_t) (word >> 32), normalised = (std::uint32_t) word;
    Record r;
    r.index = index;
    std::memcpy (&r.real, &real, sizeof (real));
    std::memcpy (&r.normalised, &normalised, sizeof (normalised));
    r.caller = segment.callers[(size_t) index].load();
    r.replacedAnother = (repeatsTaken & (1u << index)) != 0;
    return r;
}
