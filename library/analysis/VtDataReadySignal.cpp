/*
 * Puts a reader to sleep for a bounded time and lets a writer end that sleep early, through a
 * semaphore on Linux and BSD and a WaitableEvent elsewhere.
 */
#include "library/analysis/VtDataReadySignal.h"

#include <cerrno>
#include <time.h>

namespace juce
{

#if JUCE_LINUX || JUCE_BSD
VtDataReadySignal::VtDataReadySignal()
{
    sem_init (&semaphore, 0, 0);
}
VtDataReadySignal::~VtDataReadySignal() { sem_destroy (&semaphore); }

void VtDataReadySignal::wake() noexcept { sem_post (&semaphore); }

void VtDataReadySignal::timedWait (int milliseconds) noexcept
{
    timespec deadline;
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += (long) milliseconds * 1000000L;
    deadline.tv_sec += deadline.tv_nsec / 1000000000L;
    deadline.tv_nsec %= 1000000000L;

    // The deadline is absolute, so retrying after an interrupted call does not lengthen the wait.
    while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR)
    {
    }
}
#else
VtDataReadySignal::VtDataReadySignal() = default;
VtDataReadySignal::~VtDataReadySignal() = default;
void VtDataReadySignal::wake() noexcept { event.signal(); }
void VtDataReadySignal::timedWait (int milliseconds) noexcept { event.wait (milliseconds); }
#endif

void VtDataReadySignal::signal() noexcept
{
    // The exchange lets only one of several signals post for a sleep; the load before it spares a
    // busy reader's flag a write.
    if (sleeping.load() && sleeping.exchange (false))
        wake();
}

} // namespace juce
