#include "plugin/core/StoreWriteLog.h"
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// "index=real" for each record, in the order taken.
std::string takeAll (StoreWriteLog& log)
{
    std::string out;
    StoreWriteLog::Record r;
    while (log.takeNext (r))
        out += std::to_string (r.index) + "=" + std::to_string ((int) r.real) + " ";
    log.takeOverflow ([&] (const StoreWriteLog::Record& o) { out += "[" + std::to_string (o.index) + "=" + std::to_string ((int) o.real) + "] "; });
    return out;
}
} // namespace

TEST (StoreWriteLog, RecordsComeOutInTheOrderTheyWentIn)
{
    auto log = std::make_unique<StoreWriteLog>();
    EXPECT_FALSE (log->hasReady());

    log->append (3, 1.0f, 0.1f);
    log->append (12, 2.0f, 0.2f);
    log->append (3, 3.0f, 0.3f);
    EXPECT_TRUE (log->hasReady());

    StoreWriteLog::Record r;
    ASSERT_TRUE (log->takeNext (r));
    EXPECT_EQ (r.index, 3);
    EXPECT_EQ (r.normalised, 0.1f);
    EXPECT_EQ (r.caller, StoreWriteLog::callerTag());
    EXPECT_EQ (takeAll (*log), "12=2 3=3 ");
    EXPECT_FALSE (log->hasReady());
}

TEST (StoreWriteLog, AtItsBoundEachParameterKeepsItsLatestWriteAndNothingIsLost)
{
    auto log = std::make_unique<StoreWriteLog>();

    for (std::uint64_t i = 0; i < StoreWriteLog::capacity; ++i)
        log->append (0, 0.0f, 0.0f);

    // Full: these wait in their parameters' slots, the later of two replacing the earlier.
    log->append (9, 1.0f, 0.0f);
    log->append (2, 2.0f, 0.0f);
    log->append (9, 3.0f, 0.0f);
    EXPECT_EQ (log->overflowCount(), 3u);

    // Room again, but a write follows those in the slots until they are taken,
    // so that no thread's writes overtake each other.
    StoreWriteLog::Record r;
    ASSERT_TRUE (log->takeNext (r));
    log->append (2, 4.0f, 0.0f);
    EXPECT_EQ (log->overflowCount(), 4u);

    std::string ring;
    for (std::uint64_t i = 1; i < StoreWriteLog::capacity; ++i)
        ring += "0=0 ";
    EXPECT_EQ (takeAll (*log), ring + "[2=4] [9=3] ");

    log->append (5, 5.0f, 0.0f);
    EXPECT_EQ (takeAll (*log), "5=5 ") << "back in the ring once the slots were taken";
}

TEST (StoreWriteLog, ManyWritersKeepTheirOwnOrderAndNoneIsLost)
{
    auto log = std::make_unique<StoreWriteLog>();
    constexpr int writers = 4, perWriter = 5000;
    std::atomic<int> running { writers };
    std::vector<std::thread> threads;

    // Each writer writes its own parameter with a count that grows.
    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w] {
            for (int k = 1; k <= perWriter; ++k)
                log->append (w, (float) k, 0.0f);
            --running;
        });

    std::vector<int> last (writers, 0);
    std::string fault;
    const auto take = [&] (const StoreWriteLog::Record& r) {
        // An overflow slot may skip writes its parameter replaced, or repeat one, never go back.
        if ((int) r.real < last[(size_t) r.index] && fault.empty())
            fault = "writer " + std::to_string (r.index) + ": " + std::to_string ((int) r.real) + " after " + std::to_string (last[(size_t) r.index]);
        last[(size_t) r.index] = (int) r.real;
    };

    for (;;)
    {
        const bool finished = running.load() == 0;
        StoreWriteLog::Record r;
        while (log->takeNext (r))
            take (r);
        log->takeOverflow (take);
        if (finished && ! log->hasReady())
            break;
    }

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (fault, "");
    EXPECT_EQ (last, std::vector<int> (writers, perWriter)) << "every writer's latest write came out";
}
