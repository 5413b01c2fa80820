#include "plugin/core/StoreWriteLog.h"
#include <JuceHeader.h>
#include <cstring>
#include <pthread.h>
#include <thread>

// Every step between writers and the applier is sequentially consistent: a
// writer's entering and the applier's sealing each read what the other wrote
// (see the class comment), and a writer's stores are seen by the applier that
// waited for it to leave.

struct StoreWriteLog::Segment
{
    std::atomic<int> writers { 0 };
    std::atomic<std::uint32_t> marks { 0 };
    std::array<std::atomic<std::uint64_t>, NUM_AUTOMATABLE_PARAMS> values {}, callers {};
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

std::uint64_t StoreWriteLog::claim (int index) noexcept
{
    const bool isSwitch = index == SNAPSHOT;
    const auto mark = 1u << index;

    for (;;)
    {
        const auto s = open.load();
        if (! enter (s))
            continue; // another thread ended it: that thread made progress

        auto& segment = at (s);
        const auto marks = isSwitch ? segment.marks.fetch_or (switchMark) : segment.marks.load();

        // A switch ends this segment: what comes after it goes to the next.
        if ((marks & switchMark) != 0)
        {
            if (seal (s))
            {
                leave (s);
                continue;
            }

            // The ring is full: this write stays in the last segment, before
            // its switch (or, a switch, standing in for the one there).
            overflows.fetch_add (1);
        }

        if (! isSwitch)
            segment.marks.fetch_or (mark);

        return s; // entered: fill() leaves
    }
}

void StoreWriteLog::fill (std::uint64_t s, int index, float real, float normalised) noexcept
{
    auto& segment = at (s);
    segment.values[(size_t) index].store (pack (real, normalised));
    segment.callers[(size_t) index].store (callerTag());

    if (index == SNAPSHOT)
        seal (s);

    leave (s);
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
        if ((at (s).marks.load() & mark) != 0)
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

std::uint32_t StoreWriteLog::takeMarks (std::uint64_t s) noexcept
{
    return at (s).marks.exchange (0);
}

StoreWriteLog::Record StoreWriteLog::read (std::uint64_t s, int index) const noexcept
{
    const auto& segment = at (s);
    const auto word = segment.values[(size_t) index].load();
    const auto real = (std::uint32_t) (word >> 32), normalised = (std::uint32_t) word;
    Record r;
    r.index = index;
    std::memcpy (&r.real, &real, sizeof (real));
    std::memcpy (&r.normalised, &normalised, sizeof (normalised));
    r.caller = segment.callers[(size_t) index].load();
    return r;
}
