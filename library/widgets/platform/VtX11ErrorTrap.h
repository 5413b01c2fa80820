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

    install() gives JUCE's connection a hook of its own for every error code
    (Xlib's per-connection wire-to-error hook, which Xlib asks before it calls
    the process's handler): an error on that connection is counted and
    dropped there, and the call returns the failure Xlib returns once a
    handler has not exited, which JUCE checks. The process's handler is never
    touched. Putting a filter in its place for the length of each call, as
    this trap once did, swapped one value of the whole process under every
    other thread of the host that sets a handler of its own or takes an error
    meanwhile: their errors went to handlers that were not theirs.

    The shared-memory attach of an image also waits for the server: JUCE may
    free an image soon after making it, and then detaches and removes its
    segment at once, so an attach still queued for the server failed with
    BadAccess. Once the attach has returned, the server holds the segment. An
    attach that fails reports failure, and JUCE draws that image without
    shared memory.

    Message thread only, where JUCE makes every X call. The editor installs
    at each construction, so the connection and the table of Xlib functions
    JUCE makes anew with a new window system are hooked too; hooking a
    connection again changes nothing.
*/
struct VtX11ErrorTrap
{
    /** Hooks JUCE's connection; does nothing without an X display. */
    static void install();

    /** Errors of JUCE's connection dropped so far in this process. */
    static int trappedErrors() noexcept;
};

} // namespace juce
