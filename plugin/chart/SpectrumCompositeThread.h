#pragma once

#include "plugin/chart/SpectrumComposite.h"

#include <atomic>

/** Brings a SpectrumComposite to its next curves on a thread of its own, so
    that the thread asking for pictures, which in a plug-in is the host's GUI
    thread, only places the curves and copies what changed.

    start() hands the picture over: until finish() has returned, the caller
    touches neither the picture nor its next curves, and the composing thread
    touches nothing else. finish() gives the picture back with the area the
    update changed. An update the composing thread has not begun yet when
    finish() is called is taken back and run by the caller, which is quicker
    than waking a thread and waiting for it. start() and finish() are called
    by one thread, the message thread.

    Liveness: the composing thread waits only for a start or for its end. The
    caller waits in finish() only for an update the composing thread has
    taken, which runs to its end without waiting for anything. The composing
    thread never calls start() or finish(), so it is never the waiter. The
    destructor finishes an update under way, then waits for the thread to end.
*/
class SpectrumCompositeThread : private juce::Thread
{
public:
    explicit SpectrumCompositeThread (SpectrumComposite& picture);
    ~SpectrumCompositeThread() override;

    /** Starts an update of the picture; one must not be under way already. */
    void start();

    /** Ends the update started last, then adds the area it changed. False,
        and nothing done: no update was started since the last finish. */
    bool finish (juce::RectangleList<int>& changed);

    bool isStarted() const noexcept { return started; }

private:
    void run() override;
    /** Runs the update for whoever took it. */
    void update();

    enum Job
    {
        none,
        posted, // started, not taken yet
        taken   // one thread runs it
    };

    SpectrumComposite& picture;
    std::atomic<int> job { none };
    juce::WaitableEvent work, done;
    juce::RectangleList<int> area; // written by whoever took the update
    bool started = false;          // the caller's

    JUCE_DECLARE_NON_COPYABLE (SpectrumCompositeThread)
};
