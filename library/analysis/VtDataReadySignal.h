#pragma once

#include <JuceHeader.h>
#include <atomic>

#if JUCE_LINUX || JUCE_BSD
#include <semaphore.h>
#endif

namespace juce
{

/** Wakes a reader thread from the audio thread without a lock.

    WaitableEvent::signal takes a mutex; this posts a semaphore (an atomic add
    plus a futex wake) and only when the reader said it sleeps, so a busy reader
    costs the writer one atomic load.
*/
class VtDataReadySignal
{
public:
    VtDataReadySignal();
    ~VtDataReadySignal();

    /** Writer: wakes the reader if it sleeps. Never locks. */
    void signal() noexcept;

    /** Any thread: wakes the reader whether it sleeps or not. */
    void wake() noexcept;

    /** Reader: sleeps up to the time given unless hasData() already holds. */
    template <typename Predicate>
    void wait (int milliseconds, Predicate hasData)
    {
        sleeping.store (true);

        if (! hasData())
            timedWait (milliseconds);

        sleeping.store (false);
    }

private:
    std::atomic<bool> sleeping { false };
#if JUCE_LINUX || JUCE_BSD
    sem_t semaphore;
#else
    WaitableEvent event;
#endif
    void timedWait (int milliseconds) noexcept;

    JUCE_DECLARE_NON_COPYABLE (VtDataReadySignal)
};

} // namespace juce
