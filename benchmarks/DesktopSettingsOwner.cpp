/*
 * Claims the first screen's XSETTINGS selection and publishes a theme name on a window that is
 * never shown, unless publishing is not wanted or another client already owns the selection. The
 * constructor does all of this over a connection of its own and records whether an owner exists.
 * The destructor closes that connection, which also ends the ownership.
 */
#include "benchmarks/DesktopSettingsOwner.h"

#include <X11/Xlib.h>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The XSETTINGS property: a header (byte order, serial, count) and one
// string setting, little-endian, strings padded to four bytes.
std::vector<unsigned char> settingsProperty (const std::string& name, const std::string& value)
{
    std::vector<unsigned char> out;
    auto card16 = [&] (uint16_t v) { out.insert (out.end(), { (unsigned char) v, (unsigned char) (v >> 8) }); };
    auto card32 = [&] (uint32_t v) { card16 ((uint16_t) v); card16 ((uint16_t) (v >> 16)); };
    auto padded = [&] (const std::string& s) {
        out.insert (out.end(), s.begin(), s.end());
        // Rounds up to a multiple of four: the 13 characters of "Net/ThemeName" get 3 zero bytes,
        // and the outer remainder keeps a length of 8 from getting 4 more.
        out.resize (out.size() + (4 - s.size() % 4) % 4, 0);
    };

    out.insert (out.end(), { LSBFirst, 0, 0, 0 });
    card32 (1); // serial
    card32 (1); // settings
    out.insert (out.end(), { 1 /* string */, 0 });
    card16 ((uint16_t) name.size());
    padded (name);
    card32 (1); // the setting's serial
    card32 ((uint32_t) value.size());
    padded (value);
    return out;
}
}

struct DesktopSettingsOwner::X
{
    Display* display = nullptr;
    Window window = 0;
};

DesktopSettingsOwner::DesktopSettingsOwner (bool publish) : x (std::make_unique<X>())
{
    x->display = XOpenDisplay (nullptr);
    if (x->display == nullptr)
        return;

    auto* d = x->display;
    const auto selection = XInternAtom (d, "_XSETTINGS_S0", False);
    present = XGetSelectionOwner (d, selection) != None; // perhaps a desktop session's daemon
    if (! publish || present)
        return;

    x->window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    const auto settings = XInternAtom (d, "_XSETTINGS_SETTINGS", False);
    const auto property = settingsProperty ("Net/ThemeName", "Adwaita");
    // The property is written before the selection is claimed, so a client that sees the new owner
    // finds the settings already there.
    XChangeProperty (d, x->window, settings, settings, 8, PropModeReplace, property.data(), (int) property.size());
    XSetSelectionOwner (d, selection, x->window, CurrentTime);
    XSync (d, False);
    // Asks the server who owns the selection now, as the claim itself reports no result.
    present = XGetSelectionOwner (d, selection) == x->window;
}

DesktopSettingsOwner::~DesktopSettingsOwner()
{
    if (x->display == nullptr)
        return;
    if (x->window != 0)
        XDestroyWindow (x->display, x->window);
    XCloseDisplay (x->display);
}

bool DesktopSettingsOwner::hasServer() const noexcept { return x->display != nullptr; }
