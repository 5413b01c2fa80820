/*
 * Plays named animation sequences with hand-driven frame ticks and logs which callbacks run. The
 * composer learns of a sequence's start and end through text messages made of a prefix and the
 * name, which arrive by the message loop when a sequence is played; tests also pass such messages
 * in directly.
 */
#include "library/widgets/VtAnimatorComposer.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::VtAnimatorComposer;

namespace
{
struct Composer : ::testing::Test
{
    juce::VtManualFrameTicks ticks;
    juce::Component parent, box { "box" };
    VtAnimatorComposer composer;
    std::vector<std::string> calls;

    void SetUp() override
    {
        parent.setBounds (0, 0, 400, 100);
        box.setBounds (0, 0, 10, 10);
        parent.addAndMakeVisible (box);
    }

    // One step that moves the box to x and keeps the rest of its current bounds, so the box must
    // have its bounds first.
    juce::Array<juce::AnimationStep> stepsTo (int x)
    {
        juce::Array<juce::AnimationStep> steps;
        steps.add ({ &box, box.getBounds().withX (x), 1.0f, 50, false, 1.0, 1.0 });
        return steps;
    }

    // The callbacks capture the name by value because they run after this method has returned.
    void record (const juce::String& name)
    {
        composer.addSequence (
            name, stepsTo (100), [this, name] { calls.push_back ("start " + name.toStdString()); },
            [this, name] { calls.push_back ("end " + name.toStdString()); });
    }

    // Ten frames of 25 go well past the single step's 50. The start and end messages may still be
    // queued afterwards, so a test that wants the callbacks must pump.
    void playToEnd (const juce::String& name)
    {
        composer.playSequence (name);
        for (int i = 0; i < 10; ++i)
            ticks.advanceAndFrame (25.0);
        composer.getAnimator().timerCallback();
    }
};
}

TEST_F (Composer, RunsTheCallbacksOfTheSequenceThatStartsAndEnds)
{
    record ("a");
    record ("ba");
    playToEnd ("ba");

    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return calls.size() == 2; })) << calls.size();
    // "ba" ends in "a", but only the whole name selects a sequence.
    EXPECT_EQ (calls, (std::vector<std::string> { "start ba", "end ba" }));
    EXPECT_EQ (box.getX(), 100);
}

TEST_F (Composer, IgnoresOtherMessagesAndUnknownNames)
{
    record ("a");
    composer.playSequence ("missing");
    EXPECT_EQ (composer.getAnimator().getNumTasks(), 0);

    // Two messages with a known name but the wrong prefix, then one with a right prefix and an
    // unknown name.
    composer.actionListenerCallback ("AnimStart: a");
    composer.actionListenerCallback ("Hello: a");
    composer.actionListenerCallback ("AnimSequenceEnd: b");
    EXPECT_TRUE (calls.empty());

    // Passed in directly, a matching message runs its callback before the call returns.
    composer.actionListenerCallback ("AnimSequenceEnd: a");
    EXPECT_EQ (calls, (std::vector<std::string> { "end a" }));
}

TEST_F (Composer, SequenceWithoutCallbacksPlaysQuietly)
{
    composer.addSequence ("plain", stepsTo (200));
    playToEnd ("plain");
    // A start message for a sequence without callbacks must pass without trying to call one.
    composer.actionListenerCallback ("AnimSequenceStart: plain");
    EXPECT_EQ (box.getX(), 200);
}
