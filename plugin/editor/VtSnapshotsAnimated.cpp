/*
 * Slides a snapshot strip in and out of its holder. setShown() starts a change, state records the
 * resting place or the direction, and the timer and the desktop's animator carry it on. Going in,
 * the strip becomes visible, waits, then slides; going out, it slides, waits half as long, then is
 * hidden. The animator reports through change messages, and slideRunning and reversePending tell
 * changeListenerCallback() what such a message means.
 */
#include "plugin/editor/VtSnapshotsAnimated.h"

namespace juce
{

VtSnapshotsAnimated::VtSnapshotsAnimated()
{
    Desktop::getInstance().getAnimator().addChangeListener (this);
    // The strip's faces wait until this holder is first shown.
    snapshots.setFacesWanted (isVisible());
    addAndMakeVisible (snapshots);
}

VtSnapshotsAnimated::~VtSnapshotsAnimated()
{
    auto& animator = Desktop::getInstance().getAnimator();
    // The animator belongs to the desktop and outlives this holder, so both the listener and a
    // running slide must be taken back.
    animator.removeChangeListener (this);
    animator.cancelAnimation (&snapshots, false);
}

void VtSnapshotsAnimated::slide (bool in, int durationMs, double startSpeed, double endSpeed)
{
    slideRunning = true;
    Desktop::getInstance().getAnimator().animateComponent (&snapshots, in ? shownBounds() : hiddenBounds(), 1.0f,
                                                           durationMs, false, startSpeed, endSpeed);
}

void VtSnapshotsAnimated::hideNow()
{
    snapshots.setVisible (false);
    // Set before the callback, so that a listener finds the strip already hidden.
    state = hidden;
    if (onShownChanged)
        onShownChanged();
    snapshots.setBounds (hiddenBounds());
}

// Without animation the strip settles at once. Otherwise the answer depends on what is under way,
// tested in this order: a waiting timer, a moving strip, then a strip at rest.
void VtSnapshotsAnimated::setShown (bool show, bool animate)
{
    auto& animator = Desktop::getInstance().getAnimator();

    if (! animate)
    {
        stopTimer();
        // Cleared before the cancel, whose change message arrives later and would otherwise be
        // handled as part of a slide.
        slideRunning = false;
        animator.cancelAnimation (&snapshots, false);
        reversePending = false;

        if (show)
        {
            snapshots.setBounds (shownBounds());
            snapshots.setVisible (true);
            state = shown;
            if (onShownChanged)
                onShownChanged();
        }
        else
        {
            hideNow();
        }
        return;
    }

    // The timer runs before a slide in or after a slide out, while nothing moves. A hide can
    // therefore finish at once, and a show just starts the delay again.
    if (isTimerRunning())
    {
        if (show && state == slidingIn)
            return;

        stopTimer();

        if (show)
        {
            state = slidingIn;
            snapshots.setVisible (true);
            startTimer (delayMs);
        }
        else
        {
            hideNow();
        }
        return;
    }

    if (animator.isAnimating (&snapshots))
    {
        if (state == (show ? slidingIn : slidingOut))
            return;

        // Cancelling leaves the strip where it is; the change message that follows starts the way
        // back from there.
        reversePending = true;
        animator.cancelAnimation (&snapshots, false);
        return;
    }

    if (show == isShown() && state != slidingOut)
        return; // already where asked

    if (! show)
    {
        state = slidingOut;
        slide (false, slideDurationMs, 2.0, 1.0);
    }
    else
    {
        state = slidingIn;
        snapshots.setVisible (true);
        if (onShownChanged)
            onShownChanged();
        startTimer (delayMs);
    }
}

void VtSnapshotsAnimated::timerCallback()
{
    stopTimer();

    if (state == slidingIn)
        slide (true, slideDurationMs, 10.0, 0.0);
    else if (state == slidingOut)
        hideNow();
}

void VtSnapshotsAnimated::changeListenerCallback (ChangeBroadcaster*)
{
    // The animator is shared, so messages about other components' animations arrive here too.
    if (! slideRunning)
        return;

    if (reversePending)
    {
        reversePending = false;
        // At least 1, so a holder without height causes no division by zero. With h = 100 and y =
        // -25, turning out takes 0.75 of slideDurationMs and turning in takes 0.25.
        const float h = (float) jmax (1, getHeight());
        const float y = (float) snapshots.getY();

        // The turn takes the time of the distance still to travel.
        if (state == slidingIn)
        {
            state = slidingOut;
            slide (false, roundToInt ((float) slideDurationMs * (1.0f + y / h)), 2.0, 0.0);
        }
        else if (state == slidingOut)
        {
            state = slidingIn;
            slide (true, roundToInt ((float) slideDurationMs * -y / h), 2.0, 0.0);
        }
        return;
    }

    // A slide's start is announced as well, so the slide is over only once the strip has stopped
    // animating.
    if (! Desktop::getInstance().getAnimator().isAnimating (&snapshots))
    {
        slideRunning = false;

        if (state == slidingIn)
        {
            snapshots.setBounds (shownBounds());
            state = shown;
        }
        else if (state == slidingOut)
        {
            startTimer (delayMs / 2);
        }
    }
}

void VtSnapshotsAnimated::paint (Graphics& g)
{
    g.fillAll (snapshots.getBackgroundColour());
}

void VtSnapshotsAnimated::resized()
{
    // During a slide the animator sets the bounds, so only a resting strip follows a new size
    // here.
    if (state == shown)
        snapshots.setBounds (shownBounds());
    else if (state == hidden)
        snapshots.setBounds (hiddenBounds());
}

void VtSnapshotsAnimated::visibilityChanged()
{
    snapshots.setFacesWanted (isVisible());
}

} // namespace juce
