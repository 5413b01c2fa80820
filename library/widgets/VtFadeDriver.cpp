/*
 * Counts frame time from the last start() and drops its frame attachment asynchronously once the
 * fade is over.
 */
#include "library/widgets/VtFadeDriver.h"

namespace juce
{

VtFadeDriver::VtFadeDriver (Component& c, std::function<void (double)> a, std::function<void()> f)
    : owner (c), animate (std::move (a)), finish (std::move (f))
{
}

VtFadeDriver::~VtFadeDriver()
{
    cancelPendingUpdate();
}

void VtFadeDriver::start()
{
    elapsedMs = 0.0;

    // A restart keeps lastTickMs, so the next frame's step still runs from the previous frame.
    if (running)
        return;

    running = true;
    lastTickMs = VtFrameTicks::current().nowMs();

    // An attachment whose release is still pending simply goes on serving.
    if (attachment == nullptr)
        attachment = VtFrameTicks::current().attach (owner, [this] { onFrame(); });
}

void VtFadeDriver::onFrame()
{
    if (! running)
        return;

    const auto now = VtFrameTicks::current().nowMs();
    const auto dt = now - lastTickMs;
    lastTickMs = now;
    elapsedMs += dt;

    if (elapsedMs < fadeMs)
    {
        animate (dt);
        owner.repaint();
        return;
    }

    running = false;
    finish();
    owner.repaint();
    triggerAsyncUpdate();
}

void VtFadeDriver::handleAsyncUpdate()
{
    // start() may have run since the trigger, from finish() for instance; the attachment is then
    // still needed.
    if (! running)
        attachment.reset();
}

} // namespace juce
