#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// A window manager and an embedding host at work on a connection and a
// thread of their own: round after round, a frame with a window in it is
// made, the window is given the X focus, every window below the embedder is
// told of focus in and out by XEMBED messages, and the frame is destroyed.
// Whoever walks up from the focused window meanwhile meets windows that go.
//
// It makes only the rounds it is allowed: the test allows one more each time
// its message loop has had a turn. Every message sent costs the plug-in a few
// round trips to the server, and its event loop reads until none is left, so
// a churn that ran free outpaced a loaded machine and the plug-in's loop never
// returned: the test hung, though no host tells of focus that fast.
class X11FocusChurn
{
public:
    X11FocusChurn();
    ~X11FocusChurn();

    /** False without an X server. */
    bool isAvailable() const noexcept;
    /** The window whose descendants hear of focus; 0 for none. */
    void setEmbedder (unsigned long window) noexcept { embedder = window; }
    int rounds() const noexcept { return done; }
    /** Lets the churn go on until it has made this many rounds in all. */
    void allowRounds (int total);
    /** Its own connection: errors there are its own. */
    const void* display() const noexcept;

private:
    void run();

    struct Connection;
    std::unique_ptr<Connection> connection;
    std::atomic<unsigned long> embedder { 0 };
    std::atomic<int> done { 0 };
    std::mutex lock;
    std::condition_variable allowed;
    int allowedRounds = 0;
    bool stopping = false;
    std::thread thread;
};
