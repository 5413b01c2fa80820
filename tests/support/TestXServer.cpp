#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

// The X server of the test command as a desktop and a host would leave it,
// set up before main; without a display this does nothing.
//
// Window-manager atoms: JUCE looks up, and does not create, the atoms it sets
// on a new window (WM_PROTOCOLS and others), and it reads them once, when the
// message manager opens the display. On an X server without a window manager
// (the test command's Xvfb) they do not exist, and the first desktop window
// dies on a BadAtom. Interning them, as a window manager would have, keeps
// window tests working there. The connection stays open: Xvfb resets,
// dropping the atoms, when its last client leaves.
//
// A non-fatal X error handler: JUCE installs one only in a standalone app and
// leaves plug-ins and their hosts to their host's. Without one, Xlib's default
// ends the process on the first error, and JUCE's own focus and parent-window
// queries can race a window the server has just destroyed (BadWindow on
// QueryTree). Hosts log such errors and go on; so do the tests.
namespace
{
int logXError (void*, void* event)
{
    struct ErrorEvent // the leading fields of Xlib's XErrorEvent
    {
        int type;
        void* display;
        unsigned long resourceid, serial;
        unsigned char errorCode, requestCode, minorCode;
    };
    const auto* e = static_cast<const ErrorEvent*> (event);
    std::fprintf (stderr, "X error %d on request %d (resource 0x%lx), ignored as hosts do\n",
                  (int) e->errorCode, (int) e->requestCode, e->resourceid);
    return 0;
}

struct TestXServer
{
    TestXServer()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        if (auto setHandler = (SetErrorHandler) dlsym (x11, "XSetErrorHandler"))
            setHandler (logXError);

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = (OpenDisplay) dlsym (x11, "XOpenDisplay");
        auto intern = (InternAtom) dlsym (x11, "XInternAtom");

        if (open != nullptr && intern != nullptr)
            if (auto* display = open (nullptr))
                for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                    "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                    intern (display, name, 0);
    }
} testXServer;
}
