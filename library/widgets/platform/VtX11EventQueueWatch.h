#pragma once

#include <memory>

namespace juce
{

/** Hands JUCE the X events that wait in Xlib's queue, unseen by its event loop.

    JUCE reads its connection's events when the event loop (the host's, in a
    plug-in) finds the connection's socket readable. A round trip made
    meanwhile (a paint waiting for its shared-memory completion, an image's
    attach, the window watch's look, a pointer query) reads whatever the
    server has sent so far into Xlib's queue; the socket is then empty, and
    those events wait until the server sends another. On a busy machine the
    last moves and the release of a drag wait so: when the pointer has left
    the window (the resize corner pulled outward) nothing more comes, and the
    editor stays short of where the user let go until the pointer comes back.

    While a watch exists, a timer looks at the length of that queue every
    intervalMs (a count Xlib keeps, no request to the server) and, when
    events wait, runs JUCE's handler of the connection as the event loop
    would. The watches of a process share one timer. Message thread only,
    where JUCE makes every X call; without an X display it does nothing.
*/
class VtX11EventQueueWatch
{
public:
    VtX11EventQueueWatch();
    ~VtX11EventQueueWatch();

    /** Hands over the events that wait now; returns how many waited. */
    static int handOverQueuedEvents();

    static constexpr int intervalMs = 20;

private:
    struct SharedTimer;
    std::shared_ptr<SharedTimer> timer;

    VtX11EventQueueWatch (const VtX11EventQueueWatch&) = delete;
    VtX11EventQueueWatch& operator= (const VtX11EventQueueWatch&) = delete;
};

} // namespace juce
