#include "library/widgets/VtWindowShown.h"

#include <algorithm>
#include <vector>

namespace juce
{

namespace
{
VtWindowShown::Probe* installedProbe = nullptr;

std::vector<VtWindowShown*>& watches()
{
    static std::vector<VtWindowShown*> all;
    return all;
}

// Once the mouse has moved anywhere, JUCE's desktop asks the window system
// where it is 50 times a second for its global mouse listeners (every text
// editor is one, for its clicks only) until a listener comes or goes; then
// it goes back to 10. Nothing can be pointed at in a hidden window: a
// listener that comes and goes puts the poll back to 10.
void calmMousePoll()
{
    MouseListener noOne;
    auto& desktop = Desktop::getInstance();
    desktop.addGlobalMouseListener (&noOne);
    desktop.removeGlobalMouseListener (&noOne);
}
} // namespace

// Defined by the window system's layer on Linux; elsewhere JUCE knows a
// minimised window, which is all the hiding the platform does to it.
#if ! JUCE_LINUX
VtWindowShown::Probe& VtWindowShown::platformProbe()
{
    struct Minimised : VtWindowShown::Probe
    {
        bool isShown (Component& c) override
        {
            auto* peer = c.getPeer();
            return peer == nullptr || ! peer->isMinimised();
        }
    };

    static Minimised probe;
    return probe;
}
#endif

VtWindowShown::Probe& VtWindowShown::currentProbe()
{
    return installedProbe != nullptr ? *installedProbe : platformProbe();
}

VtWindowShown::ManualProbe::ManualProbe() { installedProbe = this; }
VtWindowShown::ManualProbe::~ManualProbe() { installedProbe = nullptr; }

//==============================================================================
// Every repaint of the watched component and of its children passes through
// its cached image, which tells JUCE whether to go on to the window.
class VtWindowShown::RepaintGate : public CachedComponentImage
{
public:
    RepaintGate (VtWindowShown& w) : watch (w) {}

    void paint (Graphics& g) override
    {
        if (! watch.shown)
            watch.check();

        watch.watched.paintEntireComponent (g, false);
    }

    bool invalidateAll() override { return watch.shown; }
    bool invalidate (const Rectangle<int>&) override { return watch.shown; }
    void releaseResources() override {}

private:
    VtWindowShown& watch;
};

VtWindowShown::VtWindowShown (Component& c) : watched (c)
{
    watches().push_back (this);
    watched.setCachedComponentImage (new RepaintGate (*this));
    startTimer (pollIntervalMs);
}

VtWindowShown::~VtWindowShown()
{
    watched.setCachedComponentImage (nullptr);
    auto& all = watches();
    all.erase (std::remove (all.begin(), all.end(), this), all.end());
}

bool VtWindowShown::check()
{
    shown = currentProbe().isShown (watched);

    if (! shown)
        calmMousePoll();

    return shown;
}

VtWindowShown* VtWindowShown::find (const Component& c)
{
    for (auto* w : watches())
        if (&w->watched == &c || w->watched.isParentOf (&c))
            return w;

    return nullptr;
}

bool VtWindowShown::isHidden (const Component& c)
{
    // Most frames come while every window is shown: no walk up the tree then.
    const auto& all = watches();

    if (std::all_of (all.begin(), all.end(), [] (auto* w) { return w->shown; }))
        return false;

    auto* w = find (c);
    return w != nullptr && ! w->shown;
}

} // namespace juce
