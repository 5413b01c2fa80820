#pragma once

#include <JuceHeader.h>

namespace juce
{

/** Whether the calling thread is the message thread, asked without a lock.

    MessageManager::existsAndIsCurrentThread() takes a mutex, which a host's
    audio thread must never do, and the same question is asked from audio,
    I/O and analysis threads alike. The message thread's id only changes while
    a process sets itself up, before any of those threads run, so reading it
    bare answers the same. False while no message manager exists. */
struct VtMessageThread
{
    static bool isCurrent() noexcept;
};

} // namespace juce
