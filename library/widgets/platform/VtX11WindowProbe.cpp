// The X11 side of VtWindowShown. Built on Linux only, against JUCE's own X
// connection and its loaded Xlib, so the plug-in links nothing of X itself.
#if defined(__linux__)
#include <juce_gui_basics/juce_gui_basics.h>
// X.h's None would rename an enumerator of the modules included after this one.
#undef None
#include "library/widgets/VtWindowShown.h"

namespace juce
{

namespace
{
// An embedded window stays mapped when the host hides or unmaps the window it
// sits in; X then reports it unviewable, the state of its whole ancestry in
// one round trip. A minimised top-level window is unmapped by its manager.
class X11WindowProbe : public VtWindowShown::Probe
{
public:
    bool isShown (Component& c) override
    {
        auto* peer = c.getPeer();
        auto* system = XWindowSystem::getInstance();

        if (peer == nullptr || system == nullptr || ! system->isX11Available() || system->getDisplay() == nullptr)
            return true;

        XWindowAttributes attributes {};
        XWindowSystemUtilities::ScopedXLock lock;

        // The window goes with the host's window it sits in, before the
        // editor hears of it: the look then fails with BadWindow, which
        // VtX11ErrorTrap keeps from the host, and a window that is gone
        // counts as hidden, so nothing more is painted into it.
        if (X11Symbols::getInstance()->xGetWindowAttributes (system->getDisplay(), (::Window) peer->getNativeHandle(), &attributes) == 0)
            return false;

        return attributes.map_state == IsViewable;
    }
};
} // namespace

VtWindowShown::Probe& VtWindowShown::platformProbe()
{
    static X11WindowProbe probe;
    return probe;
}

} // namespace juce
#endif
