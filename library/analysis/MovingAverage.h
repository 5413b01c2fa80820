#pragma once

#include <cstddef>
#include <numeric>
#include <vector>

namespace juce
{

/** The mean of the newest length + 1 values over a fixed divisor. The sum is
    taken afresh on every push, so no rounding error builds up over hours. */
struct MovingAverage
{
    int length = 0;
    std::vector<double> values;
    double divisor = 1.0;

    void prepare (int earlierValues, double newDivisor)
    {
        length = earlierValues;
        values.assign ((std::size_t) earlierValues + 1, 0.0);
        divisor = newDivisor;
    }

    double push (double value) noexcept
    {
        if (values.empty())
            return 0.0;

        std::move (values.begin() + 1, values.end(), values.begin());
        values.back() = value;
        return std::accumulate (values.begin(), values.end(), 0.0) / divisor;
    }
};

} // namespace juce
