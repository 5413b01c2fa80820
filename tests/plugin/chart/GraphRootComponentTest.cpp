/*
 * Drives the root component of the curve tree through fades, showing, scaling and destruction.
 * Flags set on the band change only what it aims for; a store write is what makes the root start
 * or restart a 250 ms fade. The tests then advance time themselves with frames(count, ms), and run
 * the message loop where work is handed over to it. The band's alphas, the root's fading flag and
 * the number of tick attachments show the result.
 */
#include "plugin/chart/GraphRootComponent.h"
#include "plugin/chart/ChannelSwitchGraphNode.h"
#include "plugin/chart/GraphNodeTreeTestNodes.h"
#include "support/ChartFixture.h"

namespace
{
// root -> channel switch -> channel graph -> one coloured band node, as the
// chart panel builds it, on a 200 x 100 chart over -20..+20 dB.
struct CurveTree : ChartFixture
{
    std::unique_ptr<GraphRootComponent> root;
    ChannelSwitchGraphNode* channelSwitch = nullptr;
    CountingChannelGraph* graph = nullptr;
    FlatTestNode* band = nullptr;
    ParamsRecorder dragWrites;

    void SetUp() override
    {
        ChartFixture::SetUp();
        // Registered before the root exists, so the write made by the very first show is recorded
        // too.
        store->addNonAutomatableListener (&dragWrites, MOUSE_DRAG_FILTER, true);

        root = std::make_unique<GraphRootComponent> (*store);
        auto sw = std::make_unique<ChannelSwitchGraphNode> (*store);
        auto g = std::make_unique<CountingChannelGraph>();
        auto b = std::make_unique<FlatTestNode> (5.0f);
        // These pointers only observe. They must be taken before the moves below hand the nodes to
        // their parents, and they dangle once the root is reset.
        channelSwitch = sw.get();
        graph = g.get();
        band = b.get();
        g->addChild (std::move (b));
        sw->addChild (std::move (g));
        root->addChild (std::move (sw));
        root->setDbRange ({ -20.0f, 20.0f }, true);
        root->listenToStore();
        root->setVisible (true);
        root->setSize (200, 100);
    }

    void TearDown() override
    {
        // The root refers to the store, so it has to go before the base fixture tears down.
        root.reset();
        store->removeNonAutomatableListener (&dragWrites, MOUSE_DRAG_FILTER);
        ChartFixture::TearDown();
    }

    // The band is active and the mouse over the editor, with no fade running.
    void settleInStateOne()
    {
        band->setMouseOverEditor (true);
        band->setActive (true);
        root->finishAnimation();
        ASSERT_EQ ((int) band->getVisualState(), (int) ChartVisualState::active);
    }

    void hoverBand()
    {
        band->setHovered (true);
        // The flag alone starts nothing; this write triggers the fade.
        store->setNonAutomatableValue (nullptr, MOUSE_OVER_FILTER, 4);
    }

    // Lets the fade that showing the root started run out.
    bool idle()
    {
        frames (1, 250.0);
        return framesReleased();
    }

    bool framesReleased()
    {
        // The tick attachment is given up from the message loop after the fade, not inside the
        // frame callback, so the test has to pump messages and wait.
        return runMessagesUntil ([this] { return ticks.getNumAttachments() == 0; });
    }
};
} // namespace

TEST_F (CurveTree, HoverFadesTheFillInOver250ms)
{
    settleInStateOne();
    hoverBand();
    ASSERT_TRUE (root->isFading());

    frames (1, 100.0);
    // 0.2 * 100 / 250 = 0.08. The line aims for 0.4 both with and without the hover, so it does
    // not move.
    EXPECT_NEAR (band->getFillAlpha(), 0.08f, 1.0e-6f);
    EXPECT_NEAR (band->getLineAlpha(), 0.4f, 1.0e-6f);

    frames (3, 50.0);
    // 100 + 3 * 50 ms fill the window exactly, and the step stops on the target, which allows an
    // exact comparison.
    EXPECT_EQ (band->getFillAlpha(), 0.2f);
    EXPECT_FALSE (root->isFading());
    EXPECT_TRUE (framesReleased());
    EXPECT_EQ (ticks.getDropsInsideCallback(), 0);
}

TEST_F (CurveTree, LeavingTheEditorFadesEverythingOut)
{
    settleInStateOne();
    hoverBand();
    root->finishAnimation();
    ASSERT_EQ (band->getFillAlpha(), 0.2f);

    band->setMouseOverEditor (false);
    store->setNonAutomatableValue (nullptr, MOUSE_OVER_EDITOR, false);

    frames (4, 50.0);
    // After 200 of 250 ms a fifth of each alpha is left: 0.2 / 5 = 0.04 and 0.4 / 5 = 0.08.
    EXPECT_NEAR (band->getFillAlpha(), 0.04f, 1.0e-6f);
    EXPECT_NEAR (band->getLineAlpha(), 0.08f, 1.0e-6f);
    frames (1, 50.0);
    EXPECT_EQ (band->getFillAlpha(), 0.0f);
    EXPECT_EQ (band->getLineAlpha(), 0.0f);
}

// A second trigger only restarts the window: alphas that reached their targets
// stay there, and everything equals its target 250 ms after the last trigger.
TEST_F (CurveTree, ASecondTriggerRestartsTheWindow)
{
    band->setMouseOverEditor (true);
    band->setActive (true);
    band->setHovered (true); // state 0 -> 3: fill to 0.2, line to 0.4
    store->setNonAutomatableValue (nullptr, MOUSE_OVER_EDITOR, true);

    frames (4, 50.0); // 200 ms
    EXPECT_NEAR (band->getFillAlpha(), 0.16f, 1.0e-6f);
    store->setNonAutomatableValue (nullptr, MOUSE_OVER_FILTER, 4);

    // The velocity from the first trigger is kept, so the fill arrives at 250 ms. Had the second
    // trigger spread the remaining 0.04 over a new 250 ms, the fill would be only 0.176 here.
    frames (2, 50.0); // 300 ms: both reached and held
    EXPECT_EQ (band->getFillAlpha(), 0.2f);
    EXPECT_EQ (band->getLineAlpha(), 0.4f);
    EXPECT_TRUE (root->isFading());

    frames (1, 149.0); // 449 ms
    EXPECT_TRUE (root->isFading());
    frames (1, 1.0); // 450 ms: 250 after the second trigger
    EXPECT_FALSE (root->isFading());
    EXPECT_EQ (band->getFillAlpha(), 0.2f);
    EXPECT_EQ (band->getLineAlpha(), 0.4f);

    EXPECT_TRUE (framesReleased());
    EXPECT_EQ (ticks.getDropsInsideCallback(), 0);
}

TEST_F (CurveTree, EngageChangeStartsAFade)
{
    // Showing the root started a fade of its own, which would make the check below pass without
    // any engage change.
    ASSERT_TRUE (idle());
    store->setAutomatableValue (nullptr, ENGAGE, 0.0f);
    EXPECT_TRUE (root->isFading());
    EXPECT_EQ (ticks.getNumAttachments(), 1);
}

TEST_F (CurveTree, SwitchPaintsOnlyItsCurrentChild)
{
    band->setAlphas (1.0f, 1.0f);
    auto paintSwitch = [this] {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        channelSwitch->paint (g);
        return alphaAt (image, 100, 45); // under the +5 dB curve at row 37.5, above 0 dB at row 50
    };

    // The switch has a single child at index 0, so -1 and 1 both select nothing and the image
    // stays transparent.
    channelSwitch->setCurrentIndex (-1);
    EXPECT_EQ (paintSwitch(), 0);
    channelSwitch->setCurrentIndex (1);
    EXPECT_EQ (paintSwitch(), 0);
    channelSwitch->setCurrentIndex (0);
    EXPECT_EQ (paintSwitch(), 255);
}

TEST_F (CurveTree, FirstShowStartsListeningOnceAndEveryShowClearsTheDrag)
{
    EXPECT_EQ (channelSwitch->getCurrentIndex(), 0);
    // These counts come from the one show in SetUp, which also wrote the 128 to the drag
    // parameter.
    EXPECT_EQ (graph->listenOn, 1);
    EXPECT_EQ (graph->updates, 1);
    ASSERT_EQ (dragWrites.events.size(), 1u);
    EXPECT_EQ ((int) dragWrites.events[0].var, 128);

    store->setNonAutomatableValue (nullptr, MOUSE_DRAG_FILTER, 4);
    root->setVisible (false);
    root->setVisible (true);

    EXPECT_EQ (graph->listenOn, 1);
    EXPECT_EQ (graph->listenOff, 0);
    EXPECT_EQ (graph->updates, 1);
    EXPECT_EQ ((int) store->getNonAutomatableValue (MOUSE_DRAG_FILTER), 128);
    // The three writes are 128 from the first show, the 4 above and 128 from the second show.
    // Hiding adds none.
    EXPECT_EQ (dragWrites.events.size(), 3u);
}

TEST_F (CurveTree, ScaleFactorResizesTheTreeAndIsMadeSafe)
{
    // 0 and NaN fall back to 1, and 9 is held at 2. The node width stays 200 throughout, as the
    // scale is kept apart from the size.
    const std::pair<juce::var, float> cases[] { { 2.0, 2.0f }, { 0.0, 1.0f }, { std::numeric_limits<double>::quiet_NaN(), 1.0f }, { 9.0, 2.0f } };
    for (auto& [stored, expected] : cases)
    {
        store->setNonAutomatableValue (nullptr, SCALE_FACTOR, stored);
        EXPECT_EQ (band->getScale(), expected) << stored.toString();
        EXPECT_EQ (band->getNodeWidth(), 200);
    }
}

TEST_F (CurveTree, DestroyedMidFade)
{
    hoverBand();
    // 30 of 250 ms leave the fade running, so the root is destroyed while still attached to the
    // ticks.
    frames (1, 30.0);
    ASSERT_TRUE (root->isFading());

    root.reset();
    // The attachment must be gone at once, before any message has run; the frames after it would
    // otherwise call into a dead root.
    EXPECT_EQ (ticks.getNumAttachments(), 0);
    frames (2, 100.0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // anything queued for the root must not reach it
}

TEST_F (CurveTree, EngageFromAHostThreadFadesOnTheMessageThread)
{
    ASSERT_TRUE (idle());

    fromAnotherThread ([this] { store->setAutomatableValue (nullptr, ENGAGE, 0.0f); });
    // The message loop has not run since the write, so the change is still waiting for it.
    EXPECT_FALSE (root->isFading()); // nothing was touched on the host's thread

    EXPECT_TRUE (runMessagesUntil ([this] { return root->isFading(); }));
}
