#pragma once

#include "plugin/editor/VtSnapshots.h"

namespace juce
{

/** Holds the snapshot strip and slides it down into view and back up out of
    view. A show makes room at once (onShownChanged), waits 200 ms and slides
    the strip in over 350 ms; a hide slides it out over 350 ms, pauses 100 ms,
    then gives the room back. A change of mind mid-slide turns the strip round
    where it stands, taking the time of the distance left. Slides run on the
    desktop's component animator, whose messages (sent for any strip's slide)
    are acted on only while this strip's own slide runs. Message thread only. */
class VtSnapshotsAnimated : public Component,
                            private ChangeListener,
                            private Timer
{
public:
    enum State
    {
        shown,
        hidden,
        slidingIn,
        slidingOut
    };

    static constexpr int slideDurationMs = 350, delayMs = 200;

    VtSnapshotsAnimated();
    ~VtSnapshotsAnimated() override;

    std::function<void()> onShownChanged;

    void setShown (bool show, bool animate);
    bool isShown() const noexcept { return state != hidden; }
    State getState() const noexcept { return state; }
    VtSnapshots& getSnapshots() noexcept { return snapshots; }
    /** Whether the delay before a slide-in or the pause after a slide-out runs. */
    bool isWaiting() const noexcept { return isTimerRunning(); }
    /** Ends the running delay or pause now, as its timer would. */
    void endWait()
    {
        if (isTimerRunning()) timerCallback();
    }

    void paint (Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void changeListenerCallback (ChangeBroadcaster*) override;
    void timerCallback() override;
    void hideNow();
    void slide (bool in, int durationMs, double startSpeed, double endSpeed);
    Rectangle<int> shownBounds() const { return { 0, 0, getWidth(), getHeight() }; }
    Rectangle<int> hiddenBounds() const { return { 0, -getHeight(), getWidth(), getHeight() }; }

    VtSnapshots snapshots;
    State state = shown;
    bool reversePending = false;
    // The animator is the desktop's, shared with every other strip of the
    // process: its messages are this strip's business only while a slide of
    // its own runs.
    bool slideRunning = false;

    JUCE_DECLARE_NON_COPYABLE (VtSnapshotsAnimated)
};

} // namespace juce
