// Built against JUCE's own X declarations and its table of Xlib functions, so
// the plug-in links nothing of X itself.
#include <juce_gui_basics/juce_gui_basics.h>
#include "library/widgets/platform/VtX11EventQueueWatch.h"

#if defined(__linux__)
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{

struct VtX11EventQueueWatch::SharedTimer : private Timer
{
    SharedTimer() { startTimer (intervalMs); }
    ~SharedTimer() override { stopTimer(); }
    void timerCallback() override { handOverQueuedEvents(); }
};

VtX11EventQueueWatch::VtX11EventQueueWatch()
{
    static std::weak_ptr<SharedTimer> running;
    timer = running.lock();

    if (timer == nullptr)
    {
        timer = std::make_shared<SharedTimer>();
        running = timer;
    }
}

VtX11EventQueueWatch::~VtX11EventQueueWatch() = default;

int VtX11EventQueueWatch::handOverQueuedEvents()
{
    auto* system = XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || ! system->isX11Available() || system->getDisplay() == nullptr)
        return 0;

    auto* display = system->getDisplay();
    auto& x = *X11Symbols::getInstance();
    int waiting = 0;
    {
        XWindowSystemUtilities::ScopedXLock lock;
        waiting = x.xEventsQueued (display, QueuedAlready);
    }

    // The handler reads every event queued, and returns once none is left.
    if (waiting > 0)
        LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x.xConnectionNumber (display));

    return waiting;
}

} // namespace juce

#else
namespace juce
{
struct VtX11EventQueueWatch::SharedTimer
{
};
VtX11EventQueueWatch::VtX11EventQueueWatch() = default;
VtX11EventQueueWatch::~VtX11EventQueueWatch() = default;
int VtX11EventQueueWatch::handOverQueuedEvents() { return 0; }
} // namespace juce
#endif
