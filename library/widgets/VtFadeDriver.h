#pragma once

#include "library/widgets/VtFrameTicks.h"

namespace juce
{

/** Runs a fade on its component's frames for 250 ms after the last start().

    Each frame passes the milliseconds since the previous one to animate and
    repaints the component; when the window has run out, finish snaps every
    alpha to its target, the component repaints and the frames stop. The frame
    attachment is released after that last callback has returned, never inside
    it. Message thread only.
*/
class VtFadeDriver : private AsyncUpdater
{
public:
    static constexpr double fadeMs = 250.0;

    VtFadeDriver (Component& owner, std::function<void (double elapsedMs)> animate, std::function<void()> finish);
    ~VtFadeDriver() override;

    /** Starts a fade, or restarts the window of the one running. */
    void start();
    bool isRunning() const noexcept { return running; }

private:
    void onFrame();
    void handleAsyncUpdate() override;

    Component& owner;
    std::function<void (double)> animate;
    std::function<void()> finish;
    std::unique_ptr<VtFrameTicks::Attachment> attachment;
    double lastTickMs = 0.0;
    double elapsedMs = 0.0;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (VtFadeDriver)
};

} // namespace juce
