#pragma once

#include <cstddef>

/** Whether a table keyed by an index enum holds exactly one row per index,
    0 to count - 1, in index order: each table states this at compile time, so
    a row added, dropped or moved fails the build instead of shifting facts
    onto another index. */
template <typename Row, std::size_t n>
constexpr bool hasOneRowPerIndex (const Row (&rows)[n], int count)
{
    for (std::size_t i = 0; i < n; ++i)
        if ((int) rows[i].index != (int) i)
            return false;

    return (int) n == count;
}
