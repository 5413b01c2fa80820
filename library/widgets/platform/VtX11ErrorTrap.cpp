// Built against JUCE's own X declarations and its table of Xlib functions, so
// the plug-in links nothing of X itself.
#include <juce_gui_basics/juce_gui_basics.h>
#include "library/widgets/platform/VtX11ErrorTrap.h"

#if defined(__linux__)
#include <atomic>
#include <type_traits>

namespace juce
{

namespace
{
using ErrorHandler = int (*) (::Display*, XErrorEvent*);

struct TrapState
{
    // The table's own XSetErrorHandler, which is never wrapped.
    X11Symbols::XSetErrorHandler setHandler = nullptr;
    ::Display* ownDisplay = nullptr;
    // What was installed when the outermost filtered call began.
    ErrorHandler outer = nullptr;
    int depth = 0;
    std::atomic<int> trapped { 0 };
};

TrapState& trap()
{
    static TrapState state;
    return state;
}

int filterError (::Display* display, XErrorEvent* event)
{
    auto& t = trap();

    if (display == t.ownDisplay)
    {
        t.trapped.fetch_add (1, std::memory_order_relaxed);
        return 0;
    }

    return t.outer != nullptr && t.outer != filterError ? t.outer (display, event) : 0;
}

template <typename Function, Function X11Symbols::*entry>
struct Wrapped;

template <typename R, typename... Args, R (*X11Symbols::*entry) (Args...)>
struct Wrapped<R (*) (Args...), entry>
{
    using Function = R (*) (Args...);
    static inline Function original = nullptr;

    static R call (Args... args)
    {
        const VtX11ErrorTrap::CallScope scope;
        return original (args...);
    }

    static void wrap (X11Symbols& table)
    {
        // Whoever sets a handler gets back the one before it: a filter put
        // there by a wrapped setter would be put back for good.
        if constexpr (! std::is_same_v<Function, X11Symbols::XSetErrorHandler> && ! std::is_same_v<Function, X11Symbols::XSetIOErrorHandler>)
        {
            original = table.*entry;
            table.*entry = &call;
        }
    }

    static bool isWrapped (const X11Symbols& table) { return table.*entry == &call; }
};

#if JUCE_USE_XSHM
// The attach is complete when this returns: the round trip that follows it
// also reads its error, if it fails.
Bool attachAndWait (::Display* display, XShmSegmentInfo* segment)
{
    using Attach = Wrapped<X11Symbols::XShmAttach, &X11Symbols::xShmAttach>;
    using Sync = Wrapped<X11Symbols::XSync, &X11Symbols::xSync>;

    const VtX11ErrorTrap::CallScope scope;
    const auto before = VtX11ErrorTrap::trappedErrors();
    auto attached = Attach::original (display, segment);

    if (attached != 0)
        Sync::original (display, False);

    return VtX11ErrorTrap::trappedErrors() == before ? attached : False;
}
#endif
} // namespace

VtX11ErrorTrap::CallScope::CallScope()
{
    auto& t = trap();
    holds = t.setHandler != nullptr;
    if (holds && t.depth++ == 0)
        t.outer = t.setHandler (filterError);
}

VtX11ErrorTrap::CallScope::~CallScope()
{
    auto& t = trap();
    if (holds && --t.depth == 0)
        t.setHandler (t.outer);
}

void VtX11ErrorTrap::install()
{
    auto* system = XWindowSystem::getInstance();

    if (system == nullptr || ! system->isX11Available() || system->getDisplay() == nullptr)
        return;

    auto& table = *X11Symbols::getInstance();

    // The whole table is wrapped at once, so one entry tells.
    if (Wrapped<X11Symbols::XQueryTree, &X11Symbols::xQueryTree>::isWrapped (table))
        return;

    auto& t = trap();
    t.setHandler = table.xSetErrorHandler;
    t.ownDisplay = system->getDisplay();

#define KVQ_X11_SYMBOL(name) Wrapped<decltype (X11Symbols::name), &X11Symbols::name>::wrap (table);
#include "VtX11SymbolList.h"
#undef KVQ_X11_SYMBOL

#if JUCE_USE_XSHM
    table.xShmAttach = attachAndWait;
#endif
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
VtX11ErrorTrap::CallScope::CallScope() = default;
VtX11ErrorTrap::CallScope::~CallScope() = default;
} // namespace juce
#endif
