#pragma once

#include <memory>
#include <string>

// What the settings daemon of a desktop session provides and a bare X server
// (Xvfb) lacks: an owner of the XSETTINGS selection that publishes the theme
// name. Without it, JUCE's first Desktop of a process runs gsettings in a
// child process and waits for its answer, which costs a first open tens of
// milliseconds that a desktop session does not pay. Holding one of these lets
// a benchmark time a first open as a desktop session would see it.
class DesktopSettingsOwner
{
public:
    /** Takes the selection on $DISPLAY's first screen; isOwning() says whether it could. */
    DesktopSettingsOwner();
    ~DesktopSettingsOwner();

    bool isOwning() const noexcept { return owning; }
    /** Why not, when not owning. */
    const std::string& whyNot() const noexcept { return failure; }

private:
    struct X;
    std::unique_ptr<X> x;
    bool owning = false;
    std::string failure;
};
