#pragma once

#include <cstddef>
#include <vector>

namespace juce
{

/** A fixed ring of column values, oldest at the head: appending overwrites
    the oldest and moves the head on. Used by one thread. */
class ColumnRing
{
public:
    /** Replaces the storage with size values set to fill, head at the start. */
    void resize (std::size_t newSize, float fill)
    {
        values.assign (newSize, fill);
        head = 0;
    }

    void fill (float value)
    {
        std::fill (values.begin(), values.end(), value);
        head = 0;
    }

    void append (float value) noexcept
    {
        if (values.empty())
            return;

        values[head] = value;
        head = head + 1 == values.size() ? 0 : head + 1;
    }

    /** The value i places after the head (i below size). */
    float operator[] (std::size_t i) const noexcept
    {
        const auto toEnd = values.size() - head;
        return values[i < toEnd ? head + i : i - toEnd];
    }

    std::size_t size() const noexcept { return values.size(); }

private:
    std::vector<float> values;
    std::size_t head = 0;
};

} // namespace juce
