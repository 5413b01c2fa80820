#pragma once

namespace juce
{

/** Keeps the X errors of the plug-in's own connection away from the host.

    Xlib keeps one error handler per process, and in a plug-in it is the
    host's: GDK's ends the process on any error, whatever connection it came
    on. JUCE talks to the X server on a connection of its own, and some of
    its requests name windows another client may destroy at any moment: the
    focus walk asks for the parent of every window from the focused one up to
    the root (a window manager's frame among them), geometry and attribute
    queries name the window the host embeds the editor in, and the editor's
    own window goes with it when the host destroys that. Such a request fails
    with BadWindow, and the host's handler would end the process.

    install() replaces each function of JUCE's table of Xlib functions by one
    that puts a filter in front of the installed handler for the length of
    the call: an error on JUCE's connection is counted and dropped (the call
    returns the failure Xlib returns once a handler has not exited, which
    JUCE checks), every other error goes on to the handler that was there.
    The filter is put in place per call because the host's toolkit installs
    its own handler again each time it traps errors of its own: one installed
    once does not hold. Xlib hands an error to the handler only inside a call
    on the connection the error came on, and every call on JUCE's connection
    is made through that table (JUCE loads Xlib at run time and calls nothing
    of it directly, and this plug-in's own X code uses the same table), so an
    error of JUCE's connection is always read inside a filtered call, whether
    it answers that call or an earlier request without a reply.

    The shared-memory attach of an image also waits for the server: JUCE may
    free an image soon after making it, and then detaches and removes its
    segment at once, so an attach still queued for the server failed with
    BadAccess. Once the attach has returned, the server holds the segment. An
    attach that fails reports failure, and JUCE draws that image without
    shared memory.

    Message thread only, where JUCE makes every X call. JUCE makes its table
    anew with each new window system, so the editor installs at each
    construction; installing again over an installed table changes nothing.
*/
struct VtX11ErrorTrap
{
    /** Wraps JUCE's table; does nothing without an X display. */
    static void install();

    /** Errors of JUCE's connection dropped so far in this process. */
    static int trappedErrors() noexcept;

    /** The filter in front of the installed handler while it lives, as each
        wrapped call holds it; nests. */
    struct CallScope
    {
        CallScope();
        ~CallScope();
        CallScope (const CallScope&) = delete;
        CallScope& operator= (const CallScope&) = delete;

    private:
        bool holds = false;
    };
};

} // namespace juce
