#pragma once

#include <cstddef>

/** Counts allocations made on the calling thread while a ScopedAllocationCounter
    is alive there: every global operator new where countsNew() says so (not
    under clang's ThreadSanitizer, whose runtime brings its own) and, where
    countsMalloc() says so, every malloc, calloc and realloc (not under the
    address and thread sanitizers, which replace those themselves). Counting is off by default,
    costs one thread-local check per allocation, and other threads are never
    counted. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    static bool countsNew() noexcept;
    static bool countsMalloc() noexcept;

    /** Allocations counted since this counter started. */
    std::size_t getCount() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};
