#pragma once

#include <juce_graphics/juce_graphics.h>
#include <memory>

// A plain top-level X window of the test's own, as a host makes one to embed
// a plug-in's editor in (the plug-in reparents its window into it). Its own
// connection keeps Xlib's names out of the files that include JUCE and VST3.
class X11HostWindow
{
public:
    explicit X11HostWindow (juce::Rectangle<int> screenArea);
    ~X11HostWindow();

    /** False without an X server. */
    bool isAvailable() const noexcept;
    unsigned long windowId() const noexcept;

    void setSize (int width, int height);
    juce::Rectangle<int> screenBounds() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
