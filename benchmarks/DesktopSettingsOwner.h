#pragma once

#include <memory>

// What the settings daemon of a desktop session provides and a bare X server
// (Xvfb) lacks: an owner of the XSETTINGS selection that publishes the theme
// name. Without it, JUCE's first Desktop of a process runs gsettings in a
// child process and waits for its answer, which costs a first open tens of
// milliseconds that a desktop session does not pay. Holding one of these lets
// a benchmark time a first open as a desktop session would see it.
class DesktopSettingsOwner
{
public:
    /** Connects to $DISPLAY for its lifetime (so that a server that resets
        when its last client leaves does not reset meanwhile). With publish,
        publishes the settings on the first screen, unless a client (a desktop
        session's own daemon) already does: it never takes them from one. */
    explicit DesktopSettingsOwner (bool publish);
    ~DesktopSettingsOwner();

    bool hasServer() const noexcept;
    /** Whether the X server has an owner of its settings: this one or another. */
    bool isPresent() const noexcept { return present; }

private:
    struct X;
    std::unique_ptr<X> x;
    bool present = false;
};
