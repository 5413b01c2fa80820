#pragma once

#include <juce_graphics/juce_graphics.h>
#include <memory>

// The test's own connection to the X server, for what the hosted editor shows
// and for a pointer the editor cannot tell from a user's: the editor lives in
// the plug-in's own copy of JUCE, beyond reach of this process's components.
class X11Pointer
{
public:
    X11Pointer();
    ~X11Pointer();

    /** False without an X server or without the XTest extension. */
    bool isAvailable() const noexcept;
    juce::Rectangle<int> screenBounds() const;

    void moveTo (juce::Point<int> screenPosition);
    void press (bool withCtrl = false);
    void release (bool withCtrl = false);
    /** Gives X keyboard focus to the top-level window under the pointer, as a
        window manager does on a click before the client sees it. */
    void focusTopLevelUnderPointer();
    /** True while a window inside that top-level window, not the top-level
        window itself, holds X keyboard focus: the client under the pointer has
        taken focus back. */
    bool focusIsInsideTopLevelUnderPointer() const;
    /** Presses and releases the key of an X keysym name ("3", "Return"). */
    void tapKey (const char* keysymName);

    /** A picture of a screen area (inside the screen), opaque. */
    juce::Image grab (juce::Rectangle<int> screenArea) const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
