#include "plugin/core/StoreWriteLog.h"
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// "index=real" for each write, in the order taken.
std::string takeAll (StoreWriteLog& log)
{
    std::string out;
    log.takeAll (true, [&] (const StoreWriteLog::Record& r) { out += std::to_string (r.index) + "=" + std::to_string ((int) r.real) + " "; });
    return out;
}

std::string name (int index) { return std::to_string (index); }
} // namespace

TEST (StoreWriteLog, WritesBetweenTwoSwitchesComeBeforeTheSecondAndTheLaterWriteOfAParameterStandsForBoth)
{
    auto log = std::make_unique<StoreWriteLog>();

    log->append (THD, 2.0f, 0.2f);
    log->append (GAIN, 1.0f, 0.1f);
    log->append (GAIN, 3.0f, 0.3f);
    log->append (SNAPSHOT, 1.0f, 0.03f);
    log->append (GAIN, 4.0f, 0.4f);
    log->append (SNAPSHOT, 2.0f, 0.06f);
    log->append (SNAPSHOT, 0.0f, 0.0f);
    log->append (MAKEUP, 5.0f, 0.5f);

    EXPECT_TRUE (log->hasEndedReady());
    EXPECT_EQ (takeAll (*log), name (GAIN) + "=3 " + name (THD) + "=2 " + name (SNAPSHOT) + "=1 " // first segment
                                   + name (GAIN) + "=4 " + name (SNAPSHOT) + "=2 "                // second
                                   + name (SNAPSHOT) + "=0 "                                      // a switch of its own
                                   + name (MAKEUP) + "=5 ");                                      // the open segment
    EXPECT_FALSE (log->hasEndedReady());
    EXPECT_EQ (takeAll (*log), "");
    EXPECT_EQ (log->overflowCount(), 0u);

    StoreWriteLog::Record first;
    log->append (GAIN, 6.0f, 0.6f);
    log->takeAll (true, [&] (const StoreWriteLog::Record& r) { first = r; });
    EXPECT_EQ (first.normalised, 0.6f);
    EXPECT_EQ (first.caller, StoreWriteLog::callerTag());
}

TEST (StoreWriteLog, TakingTheEndedSegmentsLeavesTheOpenOne)
{
    auto log = std::make_unique<StoreWriteLog>();
    log->append (GAIN, 1.0f, 0.1f);
    log->append (SNAPSHOT, 1.0f, 0.03f);
    log->append (THD, 2.0f, 0.2f);

    std::string out;
    log->takeEnded ([&] (const StoreWriteLog::Record& r) { out += std::to_string (r.index) + " "; });
    EXPECT_EQ (out, name (GAIN) + " " + name (SNAPSHOT) + " ");
    EXPECT_EQ (takeAll (*log), name (THD) + "=2 ");
}

TEST (StoreWriteLog, PastItsBoundALaterSwitchStandsForTheLastSegmentsSwitchAndTheWritesAfterItFollowIt)
{
    // Two segments: one ended by a switch, and the last, which cannot end.
    auto log = std::make_unique<StoreWriteLog> (2);

    log->append (SNAPSHOT, 1.0f, 0.0f); // ends the first
    log->append (GAIN, 1.0f, 0.0f);
    log->append (SNAPSHOT, 2.0f, 0.0f); // the last segment's switch: no room to end it
    EXPECT_EQ (log->overflowCount(), 0u);

    log->append (GAIN, 2.0f, 0.0f);     // after that switch: applied after it
    log->append (SNAPSHOT, 3.0f, 0.0f); // stands in for the switch before it
    log->append (THD, 7.0f, 0.0f);
    EXPECT_EQ (log->overflowCount(), 3u);

    EXPECT_EQ (takeAll (*log), name (SNAPSHOT) + "=1 " + name (GAIN) + "=1 " + name (SNAPSHOT) + "=3 " + name (GAIN) + "=2 " + name (THD) + "=7 ");

    // Room again: a switch ends its segment as before.
    log->append (SNAPSHOT, 4.0f, 0.0f);
    log->append (GAIN, 3.0f, 0.0f);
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
                    log->append (own[w], (float) v, 0.0f);
                    if (v % 97 == 0)
                        log->append (SNAPSHOT, (float) (w * numWrites + v), 0.0f);
                }
                --running;
            });

        std::array<float, NUM_AUTOMATABLE_PARAMS> last {};
        std::array<float, numWriters> lastSwitch {};
        std::string fault;
        auto take = [&] (const StoreWriteLog::Record& r) {
            if (r.index == SNAPSHOT)
            {
                const int w = (int) r.real / numWrites;
                if (r.real < lastSwitch[(size_t) w] && log->overflowCount() == 0 && fault.empty())
                    fault = "writer " + std::to_string (w) + ": switch " + std::to_string (r.real) + " after " + std::to_string (lastSwitch[(size_t) w]);
                lastSwitch[(size_t) w] = r.real;
            }
            else if (r.real < last[(size_t) r.index] && fault.empty())
            {
                fault = "parameter " + name (r.index) + ": " + std::to_string (r.real) + " after " + std::to_string (last[(size_t) r.index]);
            }
            last[(size_t) r.index] = r.real;
        };

        while (running.load() > 0)
            log->takeAll (true, take);
        for (auto& t : writers)
            t.join();
        log->takeAll (true, take);

        EXPECT_EQ (fault, "") << segments << " segments";
        for (int w = 0; w < numWriters; ++w)
            EXPECT_EQ (last[(size_t) own[w]], (float) numWrites) << "writer " << w << "'s last write, " << segments << " segments";
    }
}
