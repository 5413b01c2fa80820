#pragma once

#include <cstddef>

/** Counts pthread_mutex_lock calls (std::mutex, JUCE's CriticalSection and
    others) made on the calling thread while a ScopedLockCounter is alive there.
    Other threads are never counted. Not available under the address and
    thread sanitizers, which replace the lock functions themselves. */
class ScopedLockCounter
{
public:
    ScopedLockCounter() noexcept;
    ~ScopedLockCounter() noexcept;

    static bool isAvailable() noexcept;

    /** Locks counted since this counter started. */
    std::size_t getCount() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;
};
