#pragma once

#include <cstddef>

/** Counts calls of the global operator new made on the calling thread while a
    ScopedAllocationCounter is alive there. Counting is off by default, costs one
    thread-local check per allocation, and other threads are never counted. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    /** Allocations counted since this counter started. */
    std::size_t getCount() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};
