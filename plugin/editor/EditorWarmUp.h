#pragma once

#include <JuceHeader.h>

/** What the first editor of a process would otherwise pay for on opening,
    started on a background thread when the first product instance of the
    process is created: the embedded typefaces (whose first making also scans
    FreeType's list of system fonts) and the main view's static layers.

    Once per process, not per instance: hosts and validators create many
    instances, and only the first starts the job. Creating an instance never
    waits for it; destroying the last live instance asks it to stop and joins
    it (it checks between its steps), because JUCE's shutdown, which follows,
    deletes the font list the job may still be using. A job stopped before its
    end is taken up again by the next instance (a host's scan makes and
    destroys an instance before the one it keeps).

    Hand-over: each layer lives in a per-process store under a lock that no
    real-time thread takes. A view asks the store for its layer; what is not
    there yet it renders itself, on its own thread, as it would without the
    job, and the first image kept for a layer is the one every later view gets.
    The fonts hand themselves over (UiFonts::ExclusiveUse): a view that asks
    while the job draws text waits for work it would otherwise do itself. */
class EditorWarmUp
{
public:
    /** Called by each product instance's constructor and destructor. */
    static void instanceCreated();
    static void instanceDestroyed();

    using Render = juce::Image (*) (int width, int height);

    /** The layer kept under this id for a view of this size, or render (width,
        height) made on the calling thread and kept. Any thread. */
    static juce::Image layer (juce::int64 id, int width, int height, Render render);
    /** The layer kept under this id for this size, or an invalid image. */
    static juce::Image keptLayer (juce::int64 id, int width, int height);
    /** What a view takes: the image cache's image under this id, else layer (),
        which then goes into the image cache too. Message thread. */
    static juce::Image cachedLayer (juce::int64 id, int width, int height, Render render);

    /** Waits until the job has finished (or was stopped, or never started);
        true if it did within the time. For benchmarks and tests. */
    static bool waitUntilDone (int timeoutMs);
    /** Waits until the last instance gone is stopping the job (has told it to
        stop and not yet joined it). For tests. */
    static void waitUntilBeingStopped();
};
