#include "support/LockCounter.h"

#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVQ_LOCK_COUNTER_AVAILABLE 0 // the sanitizers keep their own hold on the lock functions
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVQ_LOCK_COUNTER_AVAILABLE 0
#endif
#endif

#ifndef KVQ_LOCK_COUNTER_AVAILABLE
#define KVQ_LOCK_COUNTER_AVAILABLE 1
#endif

namespace
{
thread_local bool countingLocks = false;
thread_local std::size_t locks = 0;
}

#if KVQ_LOCK_COUNTER_AVAILABLE

// The C library exports its lock under a second, versioned name too: forwarding
// to it needs no symbol lookup at run time, which could itself lock.
extern "C" int kvqLibcMutexLock (pthread_mutex_t*);
__asm__(".symver kvqLibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

// Replaces the library's entry point for everything linked into the tests.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (countingLocks)
        ++locks;

    return kvqLibcMutexLock (mutex);
}
#endif

bool ScopedLockCounter::isAvailable() noexcept
{
    return KVQ_LOCK_COUNTER_AVAILABLE != 0;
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
