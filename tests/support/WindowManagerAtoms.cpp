#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

// JUCE looks up, and does not create, the window-manager atoms it sets on a new
// window (WM_PROTOCOLS and others), and it reads them once, when the message
// manager opens the display. On an X server without a window manager (the test
// command's Xvfb) they do not exist, and the first desktop window dies on a
// BadAtom. Interning them before main, as a window manager would have, keeps
// window tests working there; without a display this does nothing. The
// connection stays open: Xvfb resets, dropping the atoms, when its last client
// leaves.
namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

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
} windowManagerAtoms;
}
