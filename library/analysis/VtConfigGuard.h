#pragma once

#include <JuceHeader.h>
#include <atomic>

namespace juce
{

/** Keeps a host thread's prepare and the message thread's configuration paths
    apart without a lock a real-time thread could meet: re-entrant on its owning
    thread, and a second thread either gives up (the timer tries again on its
    next tick) or waits in 1 ms sleeps. Never used by the audio or analysis
    thread.
*/
class VtConfigGuard
{
public:
    bool tryEnter() noexcept;
    void enter() noexcept;
    void exit() noexcept;

    /** Enters for its lifetime: waiting, or only if free at once. */
    struct Scoped
    {
        Scoped (VtConfigGuard& g, bool wait) : guard (g), entered (wait ? (g.enter(), true) : g.tryEnter()) {}
        ~Scoped()
        {
            if (entered) guard.exit();
        }

        VtConfigGuard& guard;
        const bool entered;

        JUCE_DECLARE_NON_COPYABLE (Scoped)
    };

private:
    std::atomic<Thread::ThreadID> owner { nullptr };
    int depth = 0; // only the owner touches it
};

} // namespace juce
