/*
 * Injects pointer and key events through XTest, and reads the focus and the pixels of the screen
 * back over the same connection. The input methods queue their requests and flush them without
 * waiting for the server to handle them. Both focus methods look up the top-level window afresh,
 * so they go by where the pointer is at the time of the call. isAvailable() must be true before
 * the input methods are used.
 */
#include "X11Pointer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

struct X11Pointer::Connection
{
    Display* display = nullptr;
    bool hasXTest = false;
};

X11Pointer::X11Pointer() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);

    if (connection->display != nullptr)
    {
        int event, error, major, minor;
        connection->hasXTest = XTestQueryExtension (connection->display, &event, &error, &major, &minor) != 0;
    }
}

X11Pointer::~X11Pointer()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool X11Pointer::isAvailable() const noexcept
{
    return connection->display != nullptr && connection->hasXTest;
}

juce::Rectangle<int> X11Pointer::screenBounds() const
{
    auto* d = connection->display;
    return { 0, 0, DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)) };
}

void X11Pointer::moveTo (juce::Point<int> p)
{
    // Screen -1 means the screen the pointer is on now.
    XTestFakeMotionEvent (connection->display, -1, p.x, p.y, CurrentTime);
    XFlush (connection->display);
}

static void ctrlKey (Display* d, bool down)
{
    XTestFakeKeyEvent (d, XKeysymToKeycode (d, XK_Control_L), down ? True : False, CurrentTime);
}

void X11Pointer::press (bool withCtrl)
{
    // Control goes down before the button and, in release, comes up after it, so the whole click
    // has it held. press (true) needs a release (true), or the key stays down.
    if (withCtrl)
        ctrlKey (connection->display, true);

    XTestFakeButtonEvent (connection->display, 1, True, CurrentTime);
    XFlush (connection->display);
}

void X11Pointer::release (bool withCtrl)
{
    XTestFakeButtonEvent (connection->display, 1, False, CurrentTime);

    if (withCtrl)
        ctrlKey (connection->display, false);

    XFlush (connection->display);
}

// The root's direct child under the pointer, which is the frame where a window manager reparents
// windows. It is 0 over the bare root.
static Window topLevelUnderPointer (Display* d)
{
    Window root, topLevel = 0;
    int rootX, rootY, x, y;
    unsigned int mask;
    return XQueryPointer (d, DefaultRootWindow (d), &root, &topLevel, &rootX, &rootY, &x, &y, &mask) ? topLevel : 0;
}

void X11Pointer::focusTopLevelUnderPointer()
{
    auto* d = connection->display;
    if (const auto topLevel = topLevelUnderPointer (d); topLevel != 0)
        XSetInputFocus (d, topLevel, RevertToParent, CurrentTime);
    XFlush (d);
}

bool X11Pointer::focusIsInsideTopLevelUnderPointer() const
{
    auto* d = connection->display;
    const auto topLevel = topLevelUnderPointer (d);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (d, &focused, &revert);
    // None and PointerRoot are special values, not windows whose parents could be queried.
    if (topLevel == 0 || focused == topLevel || focused == None || focused == PointerRoot)
        return false;

    // Up from the focused window: inside when the top-level window is met.
    for (auto w = focused; w != 0 && w != DefaultRootWindow (d);)
    {
        Window root, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // Fails if the window has gone meanwhile, which counts as not inside. The child list is
        // not used but has to be freed.
        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        if (parent == topLevel)
            return true;
        w = parent;
    }
    return false;
}

void X11Pointer::tapKey (const char* keysymName)
{
    auto* d = connection->display;
    // Only the bare key is pressed: a keysym that needs Shift gives the key's unshifted symbol.
    const auto code = XKeysymToKeycode (d, XStringToKeysym (keysymName));
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XFlush (d);
}

juce::Image X11Pointer::grab (juce::Rectangle<int> area) const
{
    auto* d = connection->display;
    // Lets the server handle the input sent so far on this connection before the picture is taken;
    // it does not wait for another client to redraw.
    XSync (d, False);
    auto* xi = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(),
                          (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (xi == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (xi, x, y);
            // Takes the pixel as 8 bits each of red, green and blue from the top down: 0x336699
            // gives 0x33, 0x66 and 0x99.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
        }

    XDestroyImage (xi);
    return image;
}
