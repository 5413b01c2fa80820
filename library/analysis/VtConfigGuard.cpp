/*
 * A re-entrant lock tied to a thread: owner names the holder, depth counts its nested entries, and
 * exit frees it at zero, so each successful entry needs one exit on that thread.
 */
#include "library/analysis/VtConfigGuard.h"

namespace juce
{

bool VtConfigGuard::tryEnter() noexcept
{
    const auto me = Thread::getCurrentThreadId();

    if (owner.load() == me)
    {
        ++depth;
        return true;
    }

    Thread::ThreadID expected = nullptr;

    if (owner.compare_exchange_strong (expected, me))
    {
        depth = 1;
        return true;
    }

    return false;
}

void VtConfigGuard::enter() noexcept
{
    while (! tryEnter())
        Thread::sleep (1);
}

void VtConfigGuard::exit() noexcept
{
    if (--depth == 0)
        owner.store (nullptr);
}

} // namespace juce
