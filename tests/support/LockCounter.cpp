#include "support/LockCounter.h"

#include <pthread.h>

namespace
{
    thread_local bool countingLocks = false;
    thread_local std::size_t locks = 0;
}

// The C library exports its lock under a second, versioned name too: forwarding
// to it needs no symbol lookup at run time, which could itself lock.
extern "C" int kvqLibcMutexLock (pthread_mutex_t*);
__asm__ (".symver kvqLibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

// Replaces the library's entry point for everything linked into the tests.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (countingLocks)
        ++locks;

    return kvqLibcMutexLock (mutex);
}

ScopedLockCounter::ScopedLockCounter() noexcept
    : startCount (locks), wasCounting (countingLocks)
{
    countingLocks = true;
}

ScopedLockCounter::~ScopedLockCounter() noexcept
{
    countingLocks = wasCounting;
}

std::size_t ScopedLockCounter::getCount() const noexcept
{
    return locks - startCount;
}
