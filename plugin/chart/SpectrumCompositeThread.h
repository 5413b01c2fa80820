#pragma once

#include "plugin/chart/SpectrumComposite.h"

/** Brings a SpectrumComposite to its next curves on a thread of its own, so
    that the thread asking for pictures, which in a plug-in is the host's GUI
    thread, only places the curves and copies what changed.

    start() hands the picture over: until finish() has returned, the caller
    touches neither the picture nor its next curves, and the composing thread
    touches nothing else. finish() waits for that update to end and gives the
    picture back with the area it changed. Both are called by one thread, the
    message thread.

    Liveness: the composing thread waits only for a start or for its end; once
    started, an update runs to its end without waiting for anything, so
    finish(), the caller's only wait, returns once that update is done. The
    composing thread never calls start() or finish(), so it is never the waiter.
    The destructor waits for an update under way, then for the thread to end.
*/
class SpectrumCompositeThread : private juce::Thread
{
public:
    explicit SpectrumCompositeThread (SpectrumComposite& picture);
    ~SpectrumCompositeThread() override;

    /** Starts an update of the picture; one must not be under way already. */
    void start();

    /** Waits for the update started last, then adds the area it changed.
        False, and nothing waited for: no update was started since the last finish. */
    bool finish (juce::RectangleList<int>& changed);

    bool isStarted() const noexcept { return started; }

private:
    void run() override;

    SpectrumComposite& picture;
    juce::WaitableEvent work, done;
    juce::RectangleList<int> area; // written by the composing thread between a start and its done
    bool started = false;          // the caller's

    JUCE_DECLARE_NON_COPYABLE (SpectrumCompositeThread)
};
