#include "plugin/core/StoreWriteLog.h"
#include "support/ChildWatchdog.h"
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Values of 0..1 that count exactly: v steps of 1/16384.
float at (int v) { return (float) v / 16384.0f; }
int stepOf (const StoreWriteLog::Record& r) { return (int) (r.normalised * 16384.0f); }

// "index=step" for each write, in the order taken.
std::string takeAll (StoreWriteLog& log)
{
    std::string out;
    log.takeAll ([&] (const StoreWriteLog::Record& r) { out += std::to_string (r.index) + "=" + std::to_string (stepOf (r)) + " "; });
    return out;
}

std::string name (int index) { return std::to_string (index); }

// Holds the first writer inside its segment (after marking, before it
// publishes again), as a thread preempted there, until released.
struct HoldTheFirstWriter : StoreWriteLog::WriterObserver
{
    std::atomic<bool> armed { true }, holding { false }, released { false };
    void insideSegment (int) override
    {
        if (! armed.exchange (false))
            return;
        holding = true;
        while (! released.load())
            std::this_thread::yield();
    }
};
} // namespace

TEST (StoreWriteLog, WritesBetweenTwoSwitchesComeBeforeTheSecondAndTheLaterWriteOfAParameterStandsForBoth)
{
    auto log = std::make_unique<StoreWriteLog>();

    log->append (THD, at (2));
    log->append (GAIN, at (1));
    log->append (GAIN, at (3));
    log->append (SNAPSHOT, at (1));
    log->append (GAIN, at (4));
    log->append (SNAPSHOT, at (2));
    log->append (SNAPSHOT, at (0));
    log->append (MAKEUP, at (5));

    EXPECT_TRUE (log->hasEnded());
    EXPECT_EQ (takeAll (*log), name (GAIN) + "=3 " + name (THD) + "=2 " + name (SNAPSHOT) + "=1 " // first segment
                                   + name (GAIN) + "=4 " + name (SNAPSHOT) + "=2 "                // second
                                   + name (SNAPSHOT) + "=0 "                                      // a switch of its own
                                   + name (MAKEUP) + "=5 ");                                      // the open segment
    EXPECT_FALSE (log->hasEnded());
    EXPECT_EQ (takeAll (*log), "");
    EXPECT_EQ (log->overflowCount(), 0u);

    StoreWriteLog::Record first;
    log->append (GAIN, at (6));
    log->takeAll ([&] (const StoreWriteLog::Record& r) { first = r; });
    EXPECT_EQ (first.normalised, at (6));
    EXPECT_EQ (first.caller, StoreWriteLog::callerTag());
}

TEST (StoreWriteLog, TakingTheEndedSegmentsLeavesTheOpenOne)
{
    auto log = std::make_unique<StoreWriteLog>();
    log->append (GAIN, at (1));
    log->append (SNAPSHOT, at (1));
    log->append (THD, at (2));

    std::string out;
    log->takeEnded ([&] (const StoreWriteLog::Record& r) { out += std::to_string (r.index) + " "; });
    EXPECT_EQ (out, name (GAIN) + " " + name (SNAPSHOT) + " ");
    EXPECT_EQ (takeAll (*log), name (THD) + "=2 ");
}

TEST (StoreWriteLog, PastItsBoundALaterSwitchStandsForTheLastSegmentsSwitchAndTheWritesAfterItFollowIt)
{
    // Two segments: one ended by a switch, and the last, which cannot end.
    auto log = std::make_unique<StoreWriteLog> (2);

    log->append (SNAPSHOT, at (1)); // ends the first
    log->append (GAIN, at (1));
    log->append (SNAPSHOT, at (2)); // the last segment's switch: no room to end it
    EXPECT_EQ (log->overflowCount(), 0u);

    log->append (GAIN, at (2));     // after that switch: applied after it
    log->append (SNAPSHOT, at (3)); // stands in for the switch before it
    log->append (THD, at (7));
    EXPECT_EQ (log->overflowCount(), 3u);

    EXPECT_EQ (takeAll (*log), name (SNAPSHOT) + "=1 " + name (GAIN) + "=1 " + name (SNAPSHOT) + "=3 " + name (GAIN) + "=2 " + name (THD) + "=7 ");

    // Room again: a switch ends its segment as before.
    log->append (SNAPSHOT, at (4));
    log->append (GAIN, at (3));
    EXPECT_EQ (takeAll (*log), name (SNAPSHOT) + "=4 " + name (GAIN) + "=3 ");
    EXPECT_EQ (log->overflowCount(), 3u);
}

// Each writer writes rising values to a parameter of its own and switches now
// and then, while a consumer takes what is there: no parameter's values go
// back, none is left behind, and each writer's switches keep their order.
TEST (StoreWriteLog, ManyWritersKeepTheirOwnOrderWhileTheLogIsTakenAndNoneIsLost)
{
    for (const int segments : { 2, 4, StoreWriteLog::defaultSegments })
    {
        auto log = std::make_unique<StoreWriteLog> (segments);
        constexpr int numWriters = 4, numWrites = 3000;
        static constexpr int own[numWriters] { GAIN, THD, LO_BOOST, MAKEUP };
        std::atomic<int> running { numWriters };
        std::vector<std::thread> writers;

        for (int w = 0; w < numWriters; ++w)
            writers.emplace_back ([&, w] {
                for (int v = 1; v <= numWrites; ++v)
                {
                    log->append (own[w], at (v));
                    if (v % 97 == 0)
                        log->append (SNAPSHOT, at (w * numWrites + v));
                }
                --running;
            });

        std::array<int, NUM_AUTOMATABLE_PARAMS> last {};
        std::array<int, numWriters> lastSwitch {};
        std::string fault;
        auto take = [&] (const StoreWriteLog::Record& r) {
            const int v = stepOf (r);
            if (r.index == SNAPSHOT)
            {
                const int w = v / numWrites;
                if (v < lastSwitch[(size_t) w] && log->overflowCount() == 0 && fault.empty())
                    fault = "writer " + std::to_string (w) + ": switch " + std::to_string (v) + " after " + std::to_string (lastSwitch[(size_t) w]);
                lastSwitch[(size_t) w] = v;
            }
            else if (v < last[(size_t) r.index] && fault.empty())
            {
                fault = "parameter " + name (r.index) + ": " + std::to_string (v) + " after " + std::to_string (last[(size_t) r.index]);
            }
            last[(size_t) r.index] = v;
        };

        while (running.load() > 0)
            log->takeAll (take);
        for (auto& t : writers)
            t.join();
        log->takeAll (take);

        EXPECT_EQ (fault, "") << segments << " segments";
        for (int w = 0; w < numWriters; ++w)
            EXPECT_EQ (last[(size_t) own[w]], numWrites) << "writer " << w << "'s last write, " << segments << " segments";
    }
}

// A writer held after marking its write (as one preempted there) holds up
// nobody: the applier takes the segment without it, and the write, once let
// go, lands after what was taken, in the segment open then.
TEST (StoreWriteLog, AWriteTakenOutFromUnderItsWriterIsWrittenAgainAfterWhatWasTaken)
{
    HoldTheFirstWriter hold;

    auto log = std::make_unique<StoreWriteLog>();
    log->setWriterObserver (&hold);
    int published = 0;
    std::thread writer ([&] { log->append (LO_BOOST, at (9), [&] { ++published; }); });
    while (! hold.holding.load())
        std::this_thread::yield();
    log->setWriterObserver (nullptr);

    EXPECT_EQ (published, 1) << "published before it was marked: an applier that leaves the word to a pending write leaves this value there";
    EXPECT_TRUE (log->hasPending (LO_BOOST)) << "marked, though not filled";
    log->append (GAIN, at (1));
    log->append (SNAPSHOT, at (2));
    EXPECT_EQ (takeAll (*log), name (GAIN) + "=1 " + name (SNAPSHOT) + "=2 ") << "taken without waiting for the held writer";
    EXPECT_FALSE (log->hasPending (LO_BOOST));

    hold.released = true;
    writer.join();
    EXPECT_EQ (published, 3) << "published again once marked, and with the write made again";
    EXPECT_TRUE (log->hasPending (LO_BOOST));
    EXPECT_EQ (takeAll (*log), name (LO_BOOST) + "=9 ");
}

// A writer taken out from under comes back after its slot's memory may hold a
// later segment's write by another thread: it must not put its name on that
// write (a matcher would then credit it with a switch it never made). With two
// segments, the other write lands in the held writer's memory after one to four
// segments, every offset tried, or after 39 or 40 (by then every unmarked word
// of that memory has been renumbered in turn, the held writer's slot among them).
TEST (StoreWriteLog, AWriterTakenOutFromUnderNamesNoLaterWriteInItsSlot)
{
    for (const int advanced : { 1, 2, 3, 4, 39, 40 })
    {
        SCOPED_TRACE (std::to_string (advanced) + " segments between the held write and the other");
        HoldTheFirstWriter hold;

        auto log = std::make_unique<StoreWriteLog> (2);
        log->setWriterObserver (&hold);
        std::atomic<std::uint64_t> heldTag { 0 };
        std::thread writer ([&] {
            heldTag = StoreWriteLog::callerTag();
            log->append (LO_BOOST, at (9));
        });
        while (! hold.holding.load())
            std::this_thread::yield();

        for (int s = 0; s < advanced; ++s)
        {
            log->append (SNAPSHOT, at (s));
            takeAll (*log);
        }
        log->append (LO_BOOST, at (50));
        log->append (SNAPSHOT, at (7));

        hold.released = true;
        writer.join();

        std::vector<StoreWriteLog::Record> loBoost;
        log->takeAll ([&] (const StoreWriteLog::Record& r) {
            if (r.index == LO_BOOST)
                loBoost.push_back (r);
        });
        ASSERT_EQ (loBoost.size(), 2u);
        EXPECT_EQ (stepOf (loBoost[0]), 50);
        EXPECT_EQ (loBoost[0].caller, StoreWriteLog::callerTag()) << "the other write lost its writer's name to the held writer (" << heldTag.load() << ")";
        EXPECT_EQ (stepOf (loBoost[1]), 9);
        EXPECT_EQ (loBoost[1].caller, heldTag.load());
    }
}

// The words of the log carry the low 32 bits of a segment's number. Started
// as it stands after so many empty segments (memory that no write touched for
// 2^31 segments and more, or numbers about to wrap), the log keeps doing what
// it does from the start: every write returns and keeps its place, also one
// taken out from under, and also past the bound. Run in a child: a write that
// never returns is what this catches.
TEST (StoreWriteLog, EveryWriteReturnsAndKeepsItsPlaceWhereverItsNumbersStand)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (60), "");
        return;
    }

    constexpr std::uint64_t wrap31 = 1ull << 31, wrap32 = 1ull << 32;
    struct Start
    {
        const char* what;
        std::uint64_t segmentsTaken;
        int segments;
    };
    const Start starts[] {
        { "from the start", 0, StoreWriteLog::defaultSegments },
        { "2^31 past the last write to any memory", wrap31 + 300, StoreWriteLog::defaultSegments },
        { "2^31 past it, two segments", wrap31 + 16, 2 },
        { "just below the 32-bit wrap", wrap32 - 3, StoreWriteLog::defaultSegments },
        { "just below the 32-bit wrap, two segments", wrap32 - 3, 2 },
        { "just below the 31-bit wrap, three segments", wrap31 - 2, 3 },
        { "past the 32-bit wrap and 2^31 more", wrap32 + wrap31 + 5, 4 },
    };

    for (const auto& start : starts)
    {
        SCOPED_TRACE (start.what);
        auto log = std::make_unique<StoreWriteLog> (start.segments, start.segmentsTaken);

        // Rounds that cross the wrap: each ends three segments.
        for (int round = 0; round < 4; ++round)
        {
            log->append (THD, at (2));
            log->append (GAIN, at (1));
            log->append (GAIN, at (3));
            log->append (SNAPSHOT, at (1));
            log->append (GAIN, at (4));
            log->append (SNAPSHOT, at (round));
            log->append (MAKEUP, at (5));
            EXPECT_TRUE (log->hasPending (MAKEUP));
            EXPECT_EQ (takeAll (*log), name (GAIN) + "=3 " + name (THD) + "=2 " + name (SNAPSHOT) + "=1 " + name (GAIN) + "=4 " + name (SNAPSHOT) + "=" + std::to_string (round) + " " + name (MAKEUP) + "=5 ")
                << "round " << round;
            EXPECT_FALSE (log->hasPending (MAKEUP));
        }

        // A writer held after marking, its segment taken and the ring gone round meanwhile.
        HoldTheFirstWriter hold;
        log->setWriterObserver (&hold);
        std::thread writer ([&] { log->append (LO_BOOST, at (9)); });
        while (! hold.holding.load())
            std::this_thread::yield();
        for (int s = 0; s < start.segments + 1; ++s)
        {
            log->append (SNAPSHOT, at (s));
            takeAll (*log);
        }
        hold.released = true;
        writer.join();
        log->setWriterObserver (nullptr);
        EXPECT_EQ (takeAll (*log), name (LO_BOOST) + "=9 ") << "the held write, made again";

        // Past the bound: the last segment's switch stands for the ones after it.
        for (int s = 0; s < start.segments + 2; ++s)
        {
            log->append (SNAPSHOT, at (s));
            log->append (GAIN, at (s));
        }
        std::string past;
        log->takeAll ([&] (const StoreWriteLog::Record& r) {
            if (r.index == SNAPSHOT)
                past = std::to_string (stepOf (r)) + " then ";
            else
                past += std::to_string (stepOf (r));
        });
        EXPECT_EQ (past, std::to_string (start.segments + 1) + " then " + std::to_string (start.segments + 1)) << "the last switch, then the write after it";
        EXPECT_EQ (takeAll (*log), "");
    }
}
