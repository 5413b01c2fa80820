#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Randomized schedules run in shards, one CTest test each, so that a loaded
// or sanitized run spreads them over the cores and no shard comes near the
// tests' hang bound. A run's seeds 1 to defaultCount are split evenly between
// the shards. Asked for by hand (a seed to replay, a count, a first seed, each
// from the environment), the schedules run in shard 0 alone: 'count' of them
// from 'first' (1 when not given); a seed alone replays that one.
namespace kvqtest
{
struct ScheduleSeeds
{
    std::uint32_t first = 1;
    int count = 0;
};

inline constexpr int numScheduleShards = 8;

inline ScheduleSeeds seedsOfShard (int shard, int defaultCount, const char* seed, const char* count, const char* first = nullptr)
{
    if (seed != nullptr || count != nullptr || first != nullptr)
    {
        if (shard != 0)
            return {};

        const auto* from = seed != nullptr ? seed : first;
        return { from != nullptr ? (std::uint32_t) std::strtoul (from, nullptr, 10) : 1u,
                 count != nullptr ? std::atoi (count) : (seed != nullptr ? 1 : defaultCount) };
    }

    const int perShard = (defaultCount + numScheduleShards - 1) / numScheduleShards;
    const int begin = shard * perShard;
    return { 1u + (std::uint32_t) begin, std::clamp (defaultCount - begin, 0, perShard) };
}
} // namespace kvqtest
