/*
 * Runs a worker thread that makes, focuses and destroys X windows round by round. The thread
 * starts only if the connection opened; run then sleeps on a condition variable until allowRounds
 * raises the total or the destructor sets stopping. lock guards those two values, while embedder
 * and done are atomics, shared with the test's thread without it.
 */
#include "X11FocusChurn.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <vector>

struct X11FocusChurn::Connection
{
    Display* display = nullptr;
    Atom xembed = 0;
};

X11FocusChurn::X11FocusChurn() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);
    if (connection->display == nullptr)
        return;

    connection->xembed = XInternAtom (connection->display, "_XEMBED", False);
    thread = std::thread ([this] { run(); });
}

X11FocusChurn::~X11FocusChurn()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock, so that run cannot miss it between testing its condition and falling
        // asleep.
        stopping = true;
    }
    allowed.notify_all();
    // The thread uses the connection until it ends, so the join must come before XCloseDisplay.
    if (thread.joinable())
        thread.join();
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

void X11FocusChurn::allowRounds (int total)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The total never goes down: allowing 3 rounds after 5 leaves 5.
        allowedRounds = std::max (allowedRounds, total);
    }
    allowed.notify_all();
}

bool X11FocusChurn::isAvailable() const noexcept
{
    return connection->display != nullptr;
}

const void* X11FocusChurn::display() const noexcept
{
    return connection->display;
}

namespace
{
// The windows below w (an embedder may go at any moment: then none).
void collectBelow (Display* d, Window w, std::vector<Window>& found)
{
    // A window is added before its own descendants, so parents hear of focus first.
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        found.push_back (children[i]);
        collectBelow (d, children[i], found);
    }
    if (children != nullptr)
        XFree (children);
}
} // namespace

void X11FocusChurn::run()
{
    auto* d = connection->display;
    const auto root = DefaultRootWindow (d);
    std::vector<Window> below;

    for (;;)
    {
        {
            std::unique_lock<std::mutex> held (lock);
            allowed.wait (held, [this] { return stopping || done < allowedRounds; });
            if (stopping)
                return;
        }

        const auto frame = XCreateSimpleWindow (d, root, 0, 0, 40, 40, 0, 0, 0);
        const auto client = XCreateSimpleWindow (d, frame, 2, 2, 30, 30, 0, 0, 0);
        XMapWindow (d, client);
        // Both windows are mapped before the focus request, since X refuses focus to a window that
        // is not viewable.
        XMapWindow (d, frame);
        XSync (d, False);
        XSetInputFocus (d, client, RevertToParent, CurrentTime);

        below.clear();
        if (const auto e = embedder.load(); e != 0)
            collectBelow (d, e, below);

        for (long message : { 4L, 5L }) // XEMBED_FOCUS_IN, XEMBED_FOCUS_OUT
            for (auto w : below)
            {
                XEvent event {};
                event.xclient.type = ClientMessage;
                event.xclient.window = w;
                event.xclient.message_type = connection->xembed;
                event.xclient.format = 32;
                event.xclient.data.l[0] = CurrentTime;
                event.xclient.data.l[1] = message;
                XSendEvent (d, w, False, NoEventMask, &event);
            }

        XFlush (d);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
        // Destroying the frame destroys the client with it, so the focus is lost as well.
        XDestroyWindow (d, frame);
        XSync (d, False);
        // Counted after XSync, so rounds() covers only rounds whose requests the server has
        // handled.
        ++done;
    }
}
