/*
 * Drives a component animator by hand through its two stages. Frames move and fade components by
 * the elapsed time; timerCallback then clears up finished tasks, runs their on-end callbacks,
 * sends the end messages and starts the next step of a sequence. Most tests therefore run the
 * frames out first and call timerCallback after that. Messages arrive later through the message
 * loop, so they are compared only after the log has waited for them.
 */
#include "library/widgets/VtVBlankComponentAnimator.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::Rectangle;
using juce::VtVBlankComponentAnimator;

namespace
{
/** Collects the animator's messages; wait() returns once everything sent so far has arrived. */
struct MessageLog : juce::ActionListener
{
    explicit MessageLog (VtVBlankComponentAnimator& a) : animator (a) { animator.addActionListener (this); }
    // The listener has to leave before the animator is destroyed; the fixture ensures this by
    // declaring the log after the animator.
    ~MessageLog() override { animator.removeActionListener (this); }

    void actionListenerCallback (const juce::String& m) override
    {
        if (m == marker)
            ++markersSeen;
        else
            messages.add (m);
    }

    // Messages arrive in the order they were sent, so once the marker is in, so is everything
    // before it. Counting the markers lets a test wait more than once. After a timeout the
    // messages so far are still returned, and the comparison shows what is absent.
    juce::StringArray wait()
    {
        const int expected = ++markersSent;
        animator.sendActionMessage (marker);
        EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return markersSeen == expected; })) << "messages did not arrive";
        return messages;
    }

    VtVBlankComponentAnimator& animator;
    juce::StringArray messages;
    const juce::String marker { "<marker>" };
    int markersSent = 0, markersSeen = 0;
};

struct Animator : ::testing::Test
{
    juce::VtManualFrameTicks ticks;
    juce::Component parent;
    // Held by pointer so that a test can delete it in the middle of a move.
    std::unique_ptr<juce::Component> box = std::make_unique<juce::Component> ("box");
    VtVBlankComponentAnimator animator;
    MessageLog log { animator };

    void SetUp() override
    {
        parent.setBounds (0, 0, 400, 100);
        box->setBounds (0, 0, 10, 10);
        parent.addAndMakeVisible (*box);
    }

    // Changes x only, to an absolute position in the parent; alpha goes to 1 and no proxy is used.
    void move (juce::Component& c, int x, int ms, double startSpeed, double endSpeed, std::function<void()> onEnd = {})
    {
        animator.animateComponent (&c, c.getBounds().withX (x), 1.0f, ms, false, startSpeed, endSpeed, {}, std::move (onEnd));
    }

    /** Frames until nothing moves any more; returns how many it took. */
    int runToEnd (double frameMs = 25.0)
    {
        int frames = 0;
        // Stops as soon as nothing is moving and does not clear up, so finished tasks stay until
        // the test calls timerCallback. The limit of 1000 keeps a move that never ends from
        // hanging the test.
        while (ticks.getNumAttachments() > 0 && anyRunning() && frames < 1000)
        {
            ticks.advanceAndFrame (frameMs);
            ++frames;
        }
        return frames;
    }

    bool anyRunning() const
    {
        for (auto* c : parent.getChildren())
            if (animator.isAnimating (c))
                return true;
        return false;
    }
};

struct MotionCase
{
    double startSpeed, endSpeed;
    std::vector<int> xs;
};

std::ostream& operator<< (std::ostream& os, const MotionCase& c) { return os << "speeds " << c.startSpeed << "/" << c.endSpeed; }
}

// With both speeds 0 the move eases in and out: a quarter of the time covers 2 * 0.25^2 = 0.125 of
// 200, which is 25, and the last quarter mirrors it from 175. With both speeds 1 each quarter
// covers 50.
TEST_F (Animator, MovesOnFramesByTheElapsedTimeAlongTheSpeedCurve)
{
    // 200 px in 100 ms, a frame every 25 ms.
    const MotionCase cases[] = {
        { 0.0, 0.0, { 25, 100, 175, 200 } },
        { 1.0, 1.0, { 50, 100, 150, 200 } },
    };

    for (const auto& c : cases)
    {
        // The case before leaves the box at 200, where there would be nothing left to move.
        box->setTopLeftPosition (0, 0);
        move (*box, 200, 100, c.startSpeed, c.endSpeed);
        std::vector<int> xs;

        for (int i = 0; i < 4; ++i)
        {
            ticks.advanceAndFrame (25.0);
            xs.push_back (box->getX());
        }

        EXPECT_EQ (xs, c.xs) << c;
        EXPECT_FALSE (animator.isAnimating (box.get())) << c << ": done at the full time";
        // A finished move no longer counts as animating, but its task is kept until this cleanup.
        animator.timerCallback();
        EXPECT_EQ (animator.getNumTasks(), 0) << c;
    }
}

TEST_F (Animator, AnnouncesStartAndEndOnceAndRunsTheOnEndCallbackAtCleanup)
{
    int ends = 0;
    move (*box, 100, 100, 1.0, 1.0);
    // A second call for a component already moving changes the running task, so the end position
    // and the callback are those of this call.
    move (*box, 200, 100, 1.0, 1.0, [&] { ++ends; }); // retargets: no second start

    runToEnd();
    EXPECT_EQ (box->getX(), 200);
    EXPECT_EQ (ends, 0) << "ends are reported at cleanup";

    animator.timerCallback();
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (animator.isTimerRunning());
    EXPECT_EQ (log.wait(), juce::StringArray ("AnimStart: box", "AnimEnd: box"));
}

TEST_F (Animator, SequenceAnnouncesItselfButNotItsSteps)
{
    juce::Component other ("other");
    other.setBounds (0, 50, 10, 10);
    parent.addAndMakeVisible (other);

    juce::Array<juce::AnimationStep> steps;
    steps.add ({ box.get(), { 100, 0, 10, 10 }, 1.0f, 100, false, 1.0, 1.0 });
    steps.add ({ &other, { 300, 50, 10, 10 }, 1.0f, 50, false, 1.0, 1.0 });
    animator.playSequence ("s", steps);

    runToEnd();
    EXPECT_EQ (box->getX(), 100);
    EXPECT_EQ (other.getX(), 0) << "the second step waits for the first to be cleared up";

    animator.timerCallback();
    // The cleanup has removed the first step and started the second, which stays in the queue
    // until it is cleared up itself.
    EXPECT_EQ (animator.getNumQueuedSteps(), 1);
    runToEnd();
    EXPECT_EQ (other.getX(), 300);

    animator.timerCallback();
    EXPECT_EQ (animator.getNumQueuedSteps(), 0);
    EXPECT_EQ (animator.getNumTasks(), 0);
    EXPECT_EQ (log.wait(), juce::StringArray ("AnimSequenceStart: s", "AnimSequenceEnd: s"));
}

TEST_F (Animator, OnEndCallbackMayStartTheNextMoveDuringCleanup)
{
    // The callback runs while the animator is going through its tasks, so a task added at that
    // moment must neither be lost nor be cleared up with the old one.
    move (*box, 100, 50, 1.0, 1.0, [&] { move (*box, 0, 50, 1.0, 1.0); });
    runToEnd();
    animator.timerCallback();

    ASSERT_EQ (animator.getNumTasks(), 1) << "the move started by the callback survives the cleanup";
    EXPECT_TRUE (animator.isTimerRunning());
    runToEnd();
    EXPECT_EQ (box->getX(), 0);
    animator.timerCallback();
    // The second start comes before the first end because a task's end message is sent after its
    // on-end callback has returned.
    EXPECT_EQ (log.wait(), juce::StringArray ("AnimStart: box", "AnimStart: box", "AnimEnd: box", "AnimEnd: box"));
}

TEST_F (Animator, ComponentDeletedMidMoveTakesItsFrameHookAndProxyStandsDown)
{
    move (*box, 200, 100, 1.0, 1.0);
    // Retargets the running move, this time with a proxy, so there is still one task and one start
    // message.
    animator.animateComponent (box.get(), Rectangle<int> (200, 0, 10, 10), 1.0f, 100, true, 1.0, 1.0);
    ticks.advanceAndFrame (25.0);
    ASSERT_EQ (parent.getNumChildComponents(), 2) << "box and its proxy";
    ASSERT_EQ (ticks.getNumAttachments(), 1);

    box.reset();
    EXPECT_EQ (ticks.getNumAttachments(), 0) << "no frame hook may outlive its component";
    // A frame between the deletion and the cleanup must pass without touching the deleted box.
    ticks.advanceAndFrame (25.0);

    animator.timerCallback();
    EXPECT_EQ (animator.getNumTasks(), 0);
    EXPECT_EQ (parent.getNumChildComponents(), 0) << "the proxy left with its task";
    EXPECT_EQ (log.wait(), juce::StringArray ("AnimStart: box", "AnimEnd: ")) << "the end names no deleted component";
}

TEST_F (Animator, EndIsNamedBeforeTheOnEndCallbackDeletesTheComponent)
{
    // The message goes out after this callback, so the name has to be taken before it runs.
    // Compare the deletion in mid-move, where the end has no name.
    move (*box, 100, 50, 1.0, 1.0, [&] { box.reset(); });
    runToEnd();
    animator.timerCallback();

    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (log.wait(), juce::StringArray ("AnimStart: box", "AnimEnd: box"));
}

TEST_F (Animator, FadeWithoutBoundsLeavesBoundsAndVisibilityToTheCaller)
{
    box->setVisible (false);
    bool started = false;
    // Without bounds only the alpha is animated. As an on-start callback is given, showing the
    // component is left to that callback, and the box stays hidden.
    animator.animateComponent (box.get(), std::nullopt, 0.25f, 100, false, 1.0, 1.0, [&] { started = true; }, {});
    EXPECT_TRUE (started) << "the on-start callback runs at once";
    EXPECT_FALSE (box->isVisible());

    runToEnd();
    EXPECT_EQ (box->getBounds(), Rectangle<int> (0, 0, 10, 10));
    // A component keeps its alpha in 8 bits, hence the tolerance of one step in 255.
    EXPECT_NEAR (box->getAlpha(), 0.25f, 1.0f / 255.0f);

    // Without callbacks the animator shows the component itself.
    animator.animateComponent (box.get(), std::nullopt, 1.0f, 100, false, 1.0, 1.0);
    EXPECT_TRUE (box->isVisible());
}

TEST_F (Animator, CancellingStopsInPlaceAndStillEnds)
{
    int ends = 0;
    move (*box, 200, 100, 1.0, 1.0, [&] { ++ends; });
    ticks.advanceAndFrame (50.0);
    // Half of the 100 ms has passed, so the box stays at 100. Cancelling runs the on-end callback
    // and removes the task at once, without a cleanup, and its message replaces the usual end
    // message.
    animator.cancelAnimation (box.get());

    EXPECT_EQ (box->getX(), 100);
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (animator.getNumTasks(), 0);
    EXPECT_EQ (ticks.getNumAttachments(), 0);

    move (*box, 0, 100, 1.0, 1.0);
    animator.cancelAllAnimations();
    EXPECT_EQ (log.wait(), juce::StringArray ("AnimStart: box", "AnimCancelled: box", "AnimStart: box", "AnimAllCancelled: "));
}

TEST_F (Animator, DestroyedWhileMovingRunsEachOnEndAndStartsNothing)
{
    int ends = 0;
    {
        VtVBlankComponentAnimator local;
        // The callback runs from the animator's destructor and asks for another move. That request
        // must have no effect, or a hook or a second end would be left over.
        local.animateComponent (box.get(), Rectangle<int> (50, 0, 10, 10), 1.0f, 100, true, 1.0, 1.0, {},
                                [&] { ++ends; local.animateComponent (box.get(), Rectangle<int> (0, 0, 10, 10), 1.0f, 100, false, 1.0, 1.0); });
        ticks.advanceAndFrame (25.0);
    }

    EXPECT_EQ (ends, 1);
    EXPECT_EQ (ticks.getNumAttachments(), 0);
    EXPECT_EQ (parent.getNumChildComponents(), 1) << "no proxy left behind";
    EXPECT_TRUE (box->isVisible());
}

TEST (VtVBlankComponentAnimatorOnTheDisplay, ComponentDeletedMidMoveLeavesNoAttachmentBehind)
{
    // The display's own attachment listens to the component; under the
    // sanitizer this fails if it is released after the component.
    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    auto box = std::make_unique<juce::Component> ("box");
    box->setBounds (0, 0, 10, 10);
    parent.addAndMakeVisible (*box);

    VtVBlankComponentAnimator animator;
    animator.animateComponent (box.get(), Rectangle<int> (50, 0, 10, 10), 1.0f, 100, true, 1.0, 1.0);
    box.reset();
    // The task is still there with its component gone; it must not pass for a match when asked
    // about null.
    EXPECT_FALSE (animator.isAnimating (nullptr));

    animator.timerCallback();
    EXPECT_EQ (animator.getNumTasks(), 0);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

// The event is told by the beginning of the text, with case respected. The name may be empty and
// "AnimAllCancelled" needs no colon, while "Anim" alone is too short to mean an event.
TEST (VtVBlankComponentAnimatorEvents, MessageTellsItsEventByItsStart)
{
    const std::pair<const char*, VtVBlankComponentAnimator::Event> cases[] = {
        { "AnimStart: a", VtVBlankComponentAnimator::animStart },
        { "AnimEnd: ", VtVBlankComponentAnimator::animEnd },
        { "AnimCancelled: a", VtVBlankComponentAnimator::animCancelled },
        { "AnimAllCancelled", VtVBlankComponentAnimator::animAllCancelled },
        { "AnimSequenceStart: s", VtVBlankComponentAnimator::animSequenceStart },
        { "AnimSequenceEnd: s", VtVBlankComponentAnimator::animSequenceEnd },
        { "Anim", VtVBlankComponentAnimator::noEvent },
        { "animstart: a", VtVBlankComponentAnimator::noEvent },
    };

    for (const auto& [message, event] : cases)
        EXPECT_EQ (VtVBlankComponentAnimator::getEvent (message), event) << message;
}
