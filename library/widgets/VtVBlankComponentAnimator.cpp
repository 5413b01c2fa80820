/*
 * Two clocks drive component moves and fades here: each display frame advances the running tasks,
 * and a slower timer deletes the finished ones, announces them and starts the next step of a
 * sequence. A task therefore stays in the list for a while after its motion has stopped, with only
 * its running flag cleared. The head of the queue is the step being played and leaves it when its
 * task is cleared up. On-end callbacks run from the task's destructor, so deleting a task can
 * re-enter the animator.
 */
#include "library/widgets/VtVBlankComponentAnimator.h"

namespace juce
{

namespace
{
// Indexed by Event, so the order must match the enum up to noEvent. No name is the beginning of
// another, so getEvent cannot mistake one for another.
const char* const eventNames[] = { "AnimStart", "AnimEnd", "AnimCancelled", "AnimAllCancelled",
                                   "AnimSequenceStart", "AnimSequenceEnd" };
}

String VtVBlankComponentAnimator::getEventName (Event e)
{
    return isPositiveAndBelow ((int) e, (int) noEvent) ? String (eventNames[e]) : String();
}

VtVBlankComponentAnimator::Event VtVBlankComponentAnimator::getEvent (const String& message)
{
    for (int e = 0; e < noEvent; ++e)
        if (message.startsWith (eventNames[e]))
            return (Event) e;

    return noEvent;
}

VtVBlankComponentAnimator::~VtVBlankComponentAnimator()
{
    // Deleting a task runs its on-end callback. With this flag set, animateComponent ignores a
    // callback that asks for another move, so the loop below is bound to empty the list.
    beingDeleted = true;
    sequenceName.clear();
    sequence.clear();

    while (! tasks.isEmpty())
        deleteTask (tasks.getLast());

    stopTimer();
}

void VtVBlankComponentAnimator::send (Event e, const String& subject)
{
    sendActionMessage (getEventName (e) + ": " + subject);
}

VtVBlankComponentAnimator::InternalAnimationTask* VtVBlankComponentAnimator::findTaskFor (Component* c) const
{
    // A task can outlive its component and then holds null, so a null argument would match it; the
    // callers rule null out first.
    for (int i = tasks.size(); --i >= 0;)
        if (tasks.getUnchecked (i)->getComponent() == c)
            return tasks.getUnchecked (i);

    return nullptr;
}

bool VtVBlankComponentAnimator::isAnimating (Component* c) const
{
    auto* task = c != nullptr ? findTaskFor (c) : nullptr;
    return task != nullptr && task->isRunning();
}

bool VtVBlankComponentAnimator::isQueued (Component* c) const
{
    for (const auto& step : sequence)
        if (step.component == c)
            return true;

    return false;
}

void VtVBlankComponentAnimator::animateComponent (Component* c, std::optional<Rectangle<int>> finalBounds, float finalAlpha,
                                                  int durationMs, bool useProxy, double startSpeed, double endSpeed,
                                                  std::function<void()> onStart, std::function<void()> onEnd)
{
    if (c == nullptr || beingDeleted)
        return;

    const bool animateBounds = finalBounds.has_value();
    const bool setVisibility = animateBounds || (onStart == nullptr && onEnd == nullptr);
    Component::SafePointer<Component> target (c);
    auto* task = findTaskFor (c);

    if (task != nullptr)
    {
        // The former on-end callback is replaced without being run. The new onStart is dropped and
        // no start message goes out, as the move is only redirected.
        task->onEnd = std::move (onEnd);
    }
    else
    {
        task = tasks.add (new InternalAnimationTask (*c, std::move (onStart), std::move (onEnd)));

        if (sequenceStartPending && ! sequence.isEmpty() && sequence.getReference (0).component == c)
        {
            sequenceStartPending = false;
            send (animSequenceStart, sequenceName);
        }

        if (! isQueued (c))
            send (animStart, c->getName());

        if (task->onStart)
            task->onStart();

        // The on-start callback may have deleted the component or cancelled the move.
        if (target == nullptr || ! tasks.contains (task))
            return;
    }

    // The bounds are read after the on-start callback, so a component it has just placed starts
    // from there.
    task->reset (finalBounds.value_or (c->getBounds()), finalAlpha, durationMs, useProxy,
                 startSpeed, endSpeed, animateBounds, setVisibility);

    if (! isTimerRunning())
        startTimer (cleanupIntervalMs);
}

void VtVBlankComponentAnimator::startStep (const AnimationStep& step)
{
    // No callbacks are passed, so reset always sets the component's visibility for a step.
    animateComponent (step.component, step.finalBounds, step.finalAlpha, step.durationMs,
                      step.useProxy, step.startSpeed, step.endSpeed);
}

void VtVBlankComponentAnimator::playSequence (const String& name, const Array<AnimationStep>& steps)
{
    sequence = steps;
    sequenceName = name;
    sequenceStartPending = true;

    // With no steps nothing starts and no sequence message goes out. Tasks already running are not
    // cancelled here.
    if (! sequence.isEmpty())
        startStep (sequence.getReference (0));
}

void VtVBlankComponentAnimator::deleteTask (InternalAnimationTask* task)
{
    // The destructor runs at the end of this scope, when findTaskFor no longer finds the task, so
    // a callback that animates the same component gets a new one.
    std::unique_ptr<InternalAnimationTask> owned (tasks.removeAndReturn (tasks.indexOf (task)));
}

void VtVBlankComponentAnimator::timerCallback()
{
    // On-end callbacks can add or delete tasks during the loop, so it walks a copy, and the
    // contains check skips pointers deleted meanwhile.
    const auto snapshot = Array<InternalAnimationTask*> (tasks.begin(), tasks.size());

    for (auto* task : snapshot)
    {
        if (! tasks.contains (task) || task->isRunning())
            continue;

        auto* c = task->getComponent();

        if (c != nullptr && ! sequence.isEmpty() && sequence.getReference (0).component == c)
        {
            sequence.remove (0);
            deleteTask (task);

            if (! sequence.isEmpty())
            {
                // The next step starts on a tick, not on the frame that ended the last one: a step
                // that ends 30 ms after a tick is followed about 70 ms later. Other finished tasks
                // wait for the next tick.
                startStep (sequence.getReference (0));
                return;
            }

            send (animSequenceEnd, sequenceName);
            continue;
        }

        // Read before the task goes: its on-end callback may delete the component.
        const auto name = c != nullptr ? c->getName() : String();
        deleteTask (task);
        send (animEnd, name);
    }

    if (tasks.isEmpty())
        stopTimer();
}

void VtVBlankComponentAnimator::cancelAnimation (Component* c)
{
    auto* task = c != nullptr ? findTaskFor (c) : nullptr;

    if (task == nullptr)
        return;

    // The whole queue goes even when the component appears only in a later step; the step then
    // playing runs on and ends with an ordinary AnimEnd.
    if (isQueued (c))
    {
        sequence.clear();
        sequenceStartPending = false;
    }

    const auto name = c->getName();
    deleteTask (task);
    send (animCancelled, name);
}

void VtVBlankComponentAnimator::cancelAllAnimations()
{
    sequence.clear();
    sequenceStartPending = false;

    // A move started by an on-end callback joins the list and is stopped by this loop too.
    while (! tasks.isEmpty())
        deleteTask (tasks.getLast());

    stopTimer();
    send (animAllCancelled, {});
}

//==============================================================================
VtVBlankComponentAnimator::InternalAnimationTask::InternalAnimationTask (Component& c, std::function<void()> start,
                                                                         std::function<void()> end)
    : onStart (std::move (start)), onEnd (std::move (end)), component (&c)
{
    c.addComponentListener (this);
    // Frames may arrive from here on, but onFrame ignores them until reset sets running.
    frameHook = VtFrameTicks::current().attach (c, [this] { onFrame(); });
}

VtVBlankComponentAnimator::InternalAnimationTask::~InternalAnimationTask()
{
    // Runs while the listener is still registered: if the callback deletes the component,
    // componentBeingDeleted drops the hook and the pointer below is null.
    if (auto end = std::move (onEnd))
        end();

    frameHook.reset();
    proxy.reset();

    if (auto* c = component.getComponent())
        c->removeComponentListener (this);
}

void VtVBlankComponentAnimator::InternalAnimationTask::componentBeingDeleted (Component& c)
{
    // The display's frame hook listens to the component: it must go first.
    c.removeComponentListener (this);
    frameHook.reset();
    // The timer now takes the task for finished and deletes it on a later tick.
    running = false;
}

void VtVBlankComponentAnimator::InternalAnimationTask::reset (Rectangle<int> finalBounds, float finalAlpha, int durationMs,
                                                              bool useProxy, double startSpd, double endSpd,
                                                              bool animateBounds, bool setVisibility)
{
    auto* c = component.getComponent();

    if (c == nullptr)
        return;

    msElapsed = 0.0;
    // At least 1 ms, since useTimeslice divides by it.
    msTotal = jmax (1, durationMs);
    lastProgress = 0.0;
    destination = animateBounds ? finalBounds : c->getBounds();
    destAlpha = finalAlpha;

    isMoving = destination != c->getBounds();
    isChangingAlpha = finalAlpha != c->getAlpha();

    // Edges are kept as doubles so that rounding to pixels does not add up from frame to frame.
    left = c->getX();
    top = c->getY();
    right = c->getRight();
    bottom = c->getBottom();
    alpha = c->getAlpha();

    // Scales the speeds so that timeToDistance reaches 1 at time 1, which needs (start + 2 * mid +
    // end) / 4 = 1. Speeds of 0 and 0 give a middle speed of 4 / 2 = 2; speeds of 1 and 1 give 1
    // throughout, a steady motion.
    const double invTotalDistance = 4.0 / (startSpd + endSpd + 2.0);
    startSpeed = jmax (0.0, startSpd * invTotalDistance);
    midSpeed = invTotalDistance;
    endSpeed = jmax (0.0, endSpd * invTotalDistance);

    proxy.reset();

    if (useProxy)
        proxy = std::make_unique<VtProxyComponent> (*c);

    // With a proxy the real component is hidden while the proxy moves in its place;
    // moveToFinalDestination settles its visibility.
    if (setVisibility)
        c->setVisible (! useProxy);

    previousFrameMs = VtFrameTicks::current().nowMs();
    running = true;
}

void VtVBlankComponentAnimator::InternalAnimationTask::onFrame()
{
    if (! running)
        return;

    const auto now = VtFrameTicks::current().nowMs();
    const auto elapsed = now - std::exchange (previousFrameMs, now);
    // Moving the component calls its listeners, which may cancel the move and so delete this task;
    // no member may be touched after that.
    const WeakReference<InternalAnimationTask> self (this);
    const auto stillRunning = useTimeslice (elapsed);

    if (self.wasObjectDeleted())
        return;

    running = stillRunning && component != nullptr;

    if (auto* c = component.getComponent())
        c->repaint();
}

bool VtVBlankComponentAnimator::InternalAnimationTask::useTimeslice (double elapsedMs)
{
    if (auto* c = proxy != nullptr ? static_cast<Component*> (proxy.get()) : component.getComponent())
    {
        msElapsed += elapsedMs;
        double newProgress = msElapsed / msTotal;

        if (newProgress >= 0.0 && newProgress < 1.0)
        {
            const WeakReference<InternalAnimationTask> self (this);
            newProgress = timeToDistance (newProgress);
            // A fraction of the remaining way, not of the whole: in a steady motion, going from
            // progress 0.25 to 0.5 gives 0.25 / 0.75, a third, so an edge at 25 bound for 100
            // moves to 50.
            const double delta = (newProgress - lastProgress) / (1.0 - lastProgress);
            lastProgress = newProgress;

            // Progress rounded up to 1 gives 1 here, or NaN when nothing remained; both fail the
            // test and the move is finished below.
            if (delta < 1.0)
            {
                bool stillBusy = false;

                if (isMoving)
                {
                    left += (destination.getX() - left) * delta;
                    top += (destination.getY() - top) * delta;
                    right += (destination.getRight() - right) * delta;
                    bottom += (destination.getBottom() - bottom) * delta;

                    const Rectangle<int> newBounds (roundToInt (left), roundToInt (top),
                                                    roundToInt (right - left), roundToInt (bottom - top));

                    // Once the rounded bounds match, a pure move ends before its time is up, while
                    // a fade stays busy for the full duration.
                    if (newBounds != destination)
                    {
                        c->setBounds (newBounds);
                        stillBusy = true;
                    }
                }

                // A listener of the move may have deleted the task or the component.
                if (self.wasObjectDeleted())
                    return false;

                if (isChangingAlpha && component != nullptr)
                {
                    alpha += (destAlpha - alpha) * delta;
                    (proxy != nullptr ? static_cast<Component*> (proxy.get()) : component.getComponent())->setAlpha ((float) alpha);
                    stillBusy = true;
                }

                if (stillBusy)
                    return true;
            }
        }
    }

    moveToFinalDestination();
    return false;
}

void VtVBlankComponentAnimator::InternalAnimationTask::moveToFinalDestination()
{
    if (auto* c = component.getComponent())
    {
        const WeakReference<InternalAnimationTask> self (this);
        // With a proxy, this is where the real component first takes on the new alpha and bounds.
        c->setAlpha ((float) destAlpha);
        c->setBounds (destination);

        if (! self.wasObjectDeleted() && proxy != nullptr && component != nullptr)
            component->setVisible (destAlpha > 0);
    }
}

double VtVBlankComponentAnimator::InternalAnimationTask::timeToDistance (double time) const noexcept
{
    // Speed changes linearly from start to middle over the first half, then to end. With speeds 0,
    // 2 and 0, time 0.25 gives 0.25 * 0.5 = 0.125 and time 0.75 gives 0.5 + 0.25 * 1.5 = 0.875.
    return (time < 0.5) ? time * (startSpeed + time * (midSpeed - startSpeed))
                        : 0.5 * (startSpeed + 0.5 * (midSpeed - startSpeed)) + (time - 0.5) * (midSpeed + (time - 0.5) * (endSpeed - midSpeed));
}

} // namespace juce
