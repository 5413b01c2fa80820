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

        // A window that cannot be asked about is left painting, as before.
        if (X11Symbols::getInstance()->xGetWindowAttributes (system->getDisplay(), (::Window) peer->getNativeHandle(), &attributes) == 0)
            return true;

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
