/*
 * Watches a window that a settable probe declares shown or hidden. The watch keeps the last answer
 * it took, and check() or a paint of the hidden window makes it look again. While it holds the
 * window as hidden, frames and repaint requests from components inside are stopped. The tests
 * therefore change the probe first and then call check or paint.
 */
#include "library/widgets/VtWindowShown.h"
#include "library/widgets/VtFrameTicks.h"
#include "support/RepaintCounter.h"

#include <gtest/gtest.h>

namespace
{
// Remembers whether its window counted as hidden when it was painted.
struct PaintWitness : juce::Component
{
    void paint (juce::Graphics&) override
    {
        ++paints;
        hiddenWhenPainted = juce::VtWindowShown::isHidden (*this);
    }

    int paints = 0;
    // Starts as true so that a component never painted cannot pass for one painted while shown.
    bool hiddenWhenPainted = true;
};

// The outer component stands where the peer would be and counts the repaints that reach it. The
// watch is declared last, so it goes before the window it refers to.
struct WindowShown : ::testing::Test
{
    juce::VtManualFrameTicks ticks;
    juce::VtWindowShown::ManualProbe probe;
    RepaintCounter outside;
    juce::Component window;
    PaintWitness inner;
    juce::Component elsewhere;
    std::unique_ptr<juce::VtWindowShown> watch;

    void SetUp() override
    {
        outside.setBounds (0, 0, 50, 50);
        window.setBounds (0, 0, 50, 50);
        inner.setBounds (5, 5, 20, 20);
        outside.addAndMakeVisible (window);
        window.addAndMakeVisible (inner);
        watch = std::make_unique<juce::VtWindowShown> (window);
    }

    void hide()
    {
        // This alone changes nothing for the window; the watch takes the answer over in check.
        probe.setShown (false);
        watch->check();
    }

    // What the peer does when the window system exposes the window.
    void paintWindowFromOutside()
    {
        juce::Image image (juce::Image::ARGB, 50, 50, true);
        juce::Graphics g (image);
        outside.paintEntireComponent (g, false);
    }
};
} // namespace

TEST_F (WindowShown, FramesSkipComponentsInAHiddenWindowOnly)
{
    int innerFrames = 0, elsewhereFrames = 0;
    auto a = juce::VtFrameTicks::current().attach (inner, [&] { ++innerFrames; });
    auto b = juce::VtFrameTicks::current().attach (elsewhere, [&] { ++elsewhereFrames; });

    ticks.advanceAndFrame (16.0);
    hide();
    ticks.advanceAndFrame (16.0);
    ticks.advanceAndFrame (16.0);
    // Only the frame before hiding arrived, while the component outside the window got all three.
    EXPECT_EQ (innerFrames, 1) << "frames reached a hidden window";
    EXPECT_EQ (elsewhereFrames, 3);

    probe.setShown (true);
    watch->check();
    ticks.advanceAndFrame (16.0);
    EXPECT_EQ (innerFrames, 2);
    EXPECT_FALSE (juce::VtWindowShown::isHidden (elsewhere));
}

TEST_F (WindowShown, RepaintsStopAtAHiddenWindow)
{
    // Adding the children in SetUp may already have caused repaints.
    outside.repaints = 0;
    inner.repaint();
    EXPECT_EQ (outside.repaints, 1);

    hide();
    inner.repaint();
    window.repaint (1, 1, 3, 3);
    EXPECT_EQ (outside.repaints, 1) << "a hidden window asked its peer to paint";

    probe.setShown (true);
    watch->check();
    inner.repaint();
    EXPECT_EQ (outside.repaints, 2);
}

// A window shown again is exposed and painted before the next poll: the paint
// looks first, so everything painted in it knows the window is shown.
TEST_F (WindowShown, APaintOfAHiddenWindowLooksAgainFirst)
{
    hide();
    probe.setShown (true);
    ASSERT_FALSE (watch->isShown());

    paintWindowFromOutside();
    EXPECT_TRUE (watch->isShown());
    // Exactly one paint, so the flag read next comes from this paint.
    ASSERT_EQ (inner.paints, 1);
    EXPECT_FALSE (inner.hiddenWhenPainted);

    // A paint while it is still hidden finds it hidden.
    hide();
    paintWindowFromOutside();
    EXPECT_FALSE (watch->isShown());
}

TEST_F (WindowShown, AWatchGoneLeavesItsWindowAlone)
{
    EXPECT_EQ (juce::VtWindowShown::find (inner), watch.get());
    EXPECT_EQ (juce::VtWindowShown::find (elsewhere), nullptr);

    watch.reset();
    EXPECT_EQ (juce::VtWindowShown::find (inner), nullptr);
    EXPECT_EQ (window.getCachedComponentImage(), nullptr) << "the window kept a gate of a watch that is gone";
    // With the watch gone, the probe's answer no longer makes anything count as hidden.
    probe.setShown (false);
    EXPECT_FALSE (juce::VtWindowShown::isHidden (inner));
}
