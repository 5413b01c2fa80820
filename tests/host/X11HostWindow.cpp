/*
 * Opens a connection, maps one black window on it, and in the end destroys the window and closes
 * the connection. The constructor and setSize finish with XSync, so the server has their requests
 * before the caller hands the window id to another connection. setSize and screenBounds need
 * isAvailable() to be true, as they use the display unchecked.
 */
#include "X11HostWindow.h"

#include <X11/Xlib.h>

struct X11HostWindow::Connection
{
    Display* display = nullptr;
    Window window = 0;
};

X11HostWindow::X11HostWindow (juce::Rectangle<int> area) : connection (std::make_unique<Connection>())
{
    auto* d = connection->display = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;

    connection->window = XCreateSimpleWindow (d, DefaultRootWindow (d), area.getX(), area.getY(),
                                              (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                              0, BlackPixel (d, DefaultScreen (d)), BlackPixel (d, DefaultScreen (d)));
    XMapWindow (d, connection->window);
    XSync (d, False);
}

X11HostWindow::~X11HostWindow()
{
    if (auto* d = connection->display)
    {
        XDestroyWindow (d, connection->window);
        XCloseDisplay (d);
    }
}

bool X11HostWindow::isAvailable() const noexcept
{
    return connection->display != nullptr;
}

unsigned long X11HostWindow::windowId() const noexcept
{
    return connection->window;
}

void X11HostWindow::setSize (int width, int height)
{
    // X rejects a zero width or height, so setSize (0, 50) asks for 1 x 50.
    XResizeWindow (connection->display, connection->window, (unsigned int) juce::jmax (1, width), (unsigned int) juce::jmax (1, height));
    XSync (connection->display, False);
}

juce::Rectangle<int> X11HostWindow::screenBounds() const
{
    auto* d = connection->display;
    Window root, child;
    int x, y, screenX, screenY;
    unsigned int w, h, border, depth;
    XGetGeometry (d, connection->window, &root, &x, &y, &w, &h, &border, &depth);
    // The geometry's x and y are relative to the parent, which may be a window manager's frame;
    // translating the corner 0, 0 gives root coordinates.
    XTranslateCoordinates (d, connection->window, root, 0, 0, &screenX, &screenY, &child);
    return { screenX, screenY, (int) w, (int) h };
}
