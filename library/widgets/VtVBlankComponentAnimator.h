#pragma once

#include "library/widgets/AnimationStep.h"
#include "library/widgets/VtFrameTicks.h"
#include "library/widgets/VtProxyComponent.h"
#include <optional>

namespace juce
{

/** Moves and fades components on the display's frames, like ComponentAnimator
    but frame by frame, and plays a sequence of such moves one after another.

    Starts and ends go out as action messages "<event>: <subject>": "AnimStart"
    and "AnimEnd" name the component (an end names nothing when the component
    was deleted meanwhile), "AnimSequenceStart" and "AnimSequenceEnd" the
    sequence; the steps of a sequence send no start or end of their own.
    Finished moves are cleared up every 100 ms, which is when their end is
    announced and their on-end callback runs.

    Frames and time come from VtFrameTicks, so a test steps a move by hand.
    A component deleted while it moves takes its frame hook with it at once.
    Message thread only.
*/
class VtVBlankComponentAnimator : public ActionBroadcaster,
                                  public Timer
{
public:
    enum Event
    {
        animStart,
        animEnd,
        animCancelled,
        animAllCancelled,
        animSequenceStart,
        animSequenceEnd,
        noEvent
    };
    static constexpr int cleanupIntervalMs = 100;

    static String getEventName (Event);
    /** The first event name the message starts with, else noEvent. */
    static Event getEvent (const String& message);

    VtVBlankComponentAnimator() = default;
    ~VtVBlankComponentAnimator() override;

    /** Moves the component to finalBounds (or leaves its bounds alone when there
        are none) and fades it to finalAlpha. A component already moving takes
        the new targets and the new on-end callback. Without bounds and with a
        callback given the component's visibility is left to the caller. */
    void animateComponent (Component*, std::optional<Rectangle<int>> finalBounds, float finalAlpha, int durationMs,
                           bool useProxy, double startSpeed, double endSpeed,
                           std::function<void()> onStart = {}, std::function<void()> onEnd = {});

    /** Replaces any queued sequence by these steps and starts the first. */
    void playSequence (const String& name, const Array<AnimationStep>& steps);

    /** Stops the component where it is (its on-end callback still runs) and
        sends "AnimCancelled"; a sequence it was playing is dropped. */
    void cancelAnimation (Component*);
    /** Stops every move and drops the sequence; sends "AnimAllCancelled". */
    void cancelAllAnimations();

    bool isAnimating (Component*) const;
    int getNumTasks() const noexcept { return tasks.size(); }
    int getNumQueuedSteps() const noexcept { return sequence.size(); }

    /** Clears up finished moves and advances the sequence. */
    void timerCallback() override;

    class InternalAnimationTask;

private:
    InternalAnimationTask* findTaskFor (Component*) const;
    bool isQueued (Component*) const;
    void startStep (const AnimationStep&);
    /** Takes the task out of the list before deleting it, so that an on-end
        callback may start new moves. */
    void deleteTask (InternalAnimationTask*);
    void send (Event, const String& subject);

    OwnedArray<InternalAnimationTask> tasks;
    Array<AnimationStep> sequence;
    String sequenceName;
    std::atomic<bool> sequenceStartPending { false };
    bool beingDeleted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtVBlankComponentAnimator)
};

/** One moving component: ComponentAnimator's motion, advanced on each frame by
    the milliseconds since the previous one. */
class VtVBlankComponentAnimator::InternalAnimationTask : private ComponentListener
{
public:
    InternalAnimationTask (Component&, std::function<void()> onStart, std::function<void()> onEnd);
    /** Runs the on-end callback. */
    ~InternalAnimationTask() override;

    void reset (Rectangle<int> finalBounds, float finalAlpha, int durationMs, bool useProxy,
                double startSpeed, double endSpeed, bool animateBounds, bool setVisibility);

    bool isRunning() const noexcept { return running; }
    Component* getComponent() const noexcept { return component.getComponent(); }
    VtProxyComponent* getProxy() const noexcept { return proxy.get(); }
    bool hasFrameHook() const noexcept { return frameHook != nullptr; }

    std::function<void()> onStart, onEnd;

private:
    void onFrame();
    bool useTimeslice (double elapsedMs);
    void moveToFinalDestination();
    double timeToDistance (double time) const noexcept;
    void componentBeingDeleted (Component&) override;

    Component::SafePointer<Component> component;
    std::unique_ptr<VtProxyComponent> proxy;
    std::unique_ptr<VtFrameTicks::Attachment> frameHook;
    Rectangle<int> destination;
    double destAlpha = 1.0;
    double msElapsed = 0.0, msTotal = 1.0;
    double startSpeed = 0.0, midSpeed = 0.0, endSpeed = 0.0, lastProgress = 0.0;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0, alpha = 1.0;
    bool isMoving = false, isChangingAlpha = false;
    double previousFrameMs = 0.0;
    bool running = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InternalAnimationTask)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalAnimationTask)
};

} // namespace juce
