#pragma once

#include <cstddef>

/** Counts pthread_mutex_lock calls (std::mutex, JUCE's CriticalSection and
    others) made on the calling thread while a ScopedLockCounter is alive there.
    Other threads are never counted. */
class ScopedLockCounter
{
public:
    ScopedLockCounter() noexcept;
    ~ScopedLockCounter() noexcept;

    /** Locks counted since this counter started. */
    std::size_t getCount() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;
};
