// Built against JUCE's own X declarations and its table of Xlib functions, so
// the plug-in links nothing of X itself.
#include <juce_gui_basics/juce_gui_basics.h>
#include "library/widgets/platform/VtX11ErrorTrap.h"

#if defined(__linux__)
#include <atomic>
#include <dlfcn.h>

namespace juce
{

namespace
{
// Xlib's per-connection hook (XESetWireToError): false drops the error before
// the process's handler is called. The wire form of the error is not read.
using WireToError = int (*) (::Display*, XErrorEvent*, void*);
using SetWireToError = WireToError (*) (::Display*, int, WireToError);

struct TrapState
{
    std::atomic<int> trapped { 0 };
#if JUCE_USE_XSHM
    X11Symbols::XShmAttach attach = nullptr;
#endif
};

TrapState& trap()
{
    static TrapState state;
    return state;
}

int dropOwnError (::Display*, XErrorEvent*, void*)
{
    trap().trapped.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

// From the Xlib JUCE has loaded, without loading another.
SetWireToError findSetWireToError()
{
    auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return nullptr;

    auto set = reinterpret_cast<SetWireToError> (dlsym (xlib, "XESetWireToError"));
    dlclose (xlib); // JUCE's own handle keeps it loaded
    return set;
}

#if JUCE_USE_XSHM
// The attach is complete when this returns: the round trip that follows it
// also reads its error, if it fails.
Bool attachAndWait (::Display* display, XShmSegmentInfo* segment)
{
    const auto before = VtX11ErrorTrap::trappedErrors();
    auto attached = trap().attach (display, segment);

    if (attached != 0)
        X11Symbols::getInstance()->xSync (display, False);

    return VtX11ErrorTrap::trappedErrors() == before ? attached : False;
}
#endif
} // namespace

void VtX11ErrorTrap::install()
{
    auto* system = XWindowSystem::getInstance();

    if (system == nullptr || ! system->isX11Available() || system->getDisplay() == nullptr)
        return;

#if JUCE_USE_XSHM
    if (auto& table = *X11Symbols::getInstance(); table.xShmAttach != attachAndWait)
    {
        trap().attach = table.xShmAttach;
        table.xShmAttach = attachAndWait;
    }
#endif

    // Set again at each install: a new connection can have an old one's address.
    // Error code 0 is never sent: a reply or an event starts there.
    if (auto set = findSetWireToError())
        for (int code = 1; code < 256; ++code)
            set (system->getDisplay(), code, dropOwnError);
}

int VtX11ErrorTrap::trappedErrors() noexcept
{
    return trap().trapped.load (std::memory_order_relaxed);
}

} // namespace juce

#else
namespace juce
{
void VtX11ErrorTrap::install() {}
int VtX11ErrorTrap::trappedErrors() noexcept { return 0; }
} // namespace juce
#endif
