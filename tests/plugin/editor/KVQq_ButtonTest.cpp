/*
 * Drives a KVQq_RealButton bound to the ENGAGE parameter by calling the mouse and key handlers of
 * the button and its parts directly, with no window. Results are read in three places:
 * recorder.events holds parameter changes and gestures, log holds the writes to non-automatable
 * values, and the lamp's visibility shows the state on screen. engage() builds the button and
 * empties both records last, so a test sees just what it caused itself. Teardown destroys the
 * button before the store fixture it is attached to.
 */
#include "plugin/editor/KVQq_RealButton.h"
#include "plugin/editor/ParameterBands.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>
#include <thread>

using namespace SyntheticMouse;
using namespace ParamsEvents;
using juce::Point;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
struct KVQq_ButtonTest : LoggingStoreFixture
{
    juce::Component parent;
    std::unique_ptr<KVQq_RealButton> button;

    // The value goes into the store before attach, so the button starts from it and the write is
    // not mistaken for one of the button's own. The returned reference holds until the next
    // engage() or TearDown, as both destroy the button.
    KVQq_RealButton& engage (float value)
    {
        store->setAutomatableValue (nullptr, ENGAGE, value);
        button = std::make_unique<KVQq_RealButton> (1, 1);
        button->attach (store.get(), ENGAGE);
        parent.setBounds (0, 0, 400, 200);
        button->addToParent (&parent);
        button->setBounds (100, 20, 40, 75);
        // Setting the start value above is itself recorded as a change, so clearing has to be the
        // last step.
        recorder.events.clear();
        log->nonAutomatableWrites.clear();
        return *button;
    }

    void click (juce::Component& c)
    {
        const Point<float> p { 5.0f, 5.0f };
        c.mouseDown (press (c, p));
        c.mouseUp (press (c, p));
    }

    // The button was attached to the store by pointer, so it must be gone before the base fixture
    // tears down.
    void TearDown() override
    {
        button.reset();
        LoggingStoreFixture::TearDown();
    }

    float value (int index) const { return store->getAutomatableValue (index); }
};
}

// The flip happens on mouse down: ENGAGE goes from 1 to 0 in a complete begin, change, end
// gesture, so the host never sees a gesture held open while the mouse button is down.
TEST_F (KVQq_ButtonTest, AClickWritesOneTripleAndTheReleaseNothing)
{
    auto& b = engage (1.0f);
    auto& pushArea = b.getPushArea (0);
    pushArea.mouseDown (press (pushArea, { 5.0f, 5.0f }));
    EXPECT_THAT (recorder.events, ElementsAre (begin (ENGAGE), change (ENGAGE, 0.0f), end (ENGAGE)));
    pushArea.mouseUp (press (pushArea, { 5.0f, 5.0f }));
    EXPECT_EQ (recorder.events.size(), 3u) << "the release writes nothing more";
    EXPECT_FALSE (b.getLamp().isVisible());
    EXPECT_FALSE (b.getSocket (0).isOn);
}

TEST_F (KVQq_ButtonTest, DraggingOffAPressUndoesItAndDraggingBackRepeatsIt)
{
    auto& b = engage (1.0f);
    auto& pushArea = b.getPushArea (0);
    // The push area is 39 pixels wide here, so x = 200 is well outside it and x = 5 inside.
    const Point<float> down { 5.0f, 5.0f }, outside { 200.0f, 5.0f };
    pushArea.mouseDown (press (pushArea, down));
    pushArea.mouseDrag (dragTo (pushArea, down, outside));
    pushArea.mouseUp (press (pushArea, outside));

    // The undo is a second gesture of its own that writes the old value 1 back; the release
    // outside then adds nothing.
    EXPECT_THAT (recorder.events, ElementsAre (begin (ENGAGE), change (ENGAGE, 0.0f), end (ENGAGE),
                                               begin (ENGAGE), change (ENGAGE, 1.0f), end (ENGAGE)));
    EXPECT_FLOAT_EQ (value (ENGAGE), 1.0f);

    recorder.events.clear();
    pushArea.mouseDown (press (pushArea, down));
    pushArea.mouseDrag (dragTo (pushArea, down, outside));
    pushArea.mouseDrag (dragTo (pushArea, down, down));
    pushArea.mouseUp (press (pushArea, down));
    // Three changes: the press writes 0, leaving writes 1 and coming back writes 0 again.
    EXPECT_EQ (recorder.count (ParamsEvent::change), 3);
    EXPECT_FLOAT_EQ (value (ENGAGE), 0.0f) << "released back on the button: the press holds";
}

TEST_F (KVQq_ButtonTest, AHostChangeMovesTheLampWithoutWritingBack)
{
    auto& b = engage (1.0f);
    ASSERT_TRUE (b.getLamp().isVisible());
    store->setAutomatableValue (nullptr, ENGAGE, 0.0f);
    // A lone change without begin or end is the host's own write. A button that answered it would
    // add a gesture here.
    EXPECT_THAT (recorder.events, ElementsAre (change (ENGAGE, 0.0f)));
    EXPECT_FALSE (b.getLamp().isVisible());
    EXPECT_FALSE (b.getValue());
}

// The store is written on the host thread, but the button may touch its components on the message
// thread alone, so its update has to wait for the dispatch loop.
TEST_F (KVQq_ButtonTest, AHostChangeFromAnotherThreadReachesTheButtonOnTheMessageThread)
{
    auto& b = engage (1.0f);
    std::thread host ([this] { store->setAutomatableValue (nullptr, ENGAGE, 0.0f); });
    // Joining first makes sure the write is complete, so a lamp that is still lit means the update
    // is pending and not that the write is late.
    host.join();
    EXPECT_TRUE (b.getLamp().isVisible()) << "nothing touched off the message thread";
    // Runs the message loop for 50 ms so that the pending update is delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (b.getLamp().isVisible());
    EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 0);
}

TEST_F (KVQq_ButtonTest, KeysFlipTheButtonAndTheNextClickFlipsFromThere)
{
    auto& b = engage (1.0f);
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Return has already taken ENGAGE from 1 to 0, so this click must write 1. A click working
    // from a remembered state would write 0 twice.
    click (b.getPushArea (0));
    EXPECT_THAT (recorder.events, ElementsAre (begin (ENGAGE), change (ENGAGE, 0.0f), end (ENGAGE),
                                               begin (ENGAGE), change (ENGAGE, 1.0f), end (ENGAGE)));

    recorder.events.clear();
    EXPECT_TRUE (b.getSocket (0).keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FLOAT_EQ (value (ENGAGE), 0.0f) << "space on the socket flips ENGAGE";
    // Keys the button does not use return false, which lets JUCE offer them to the parent
    // component. The count of 1 below shows that they wrote nothing either.
    EXPECT_FALSE (b.getSocket (0).keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FALSE (b.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (recorder.count (ParamsEvent::change), 1);
}

TEST_F (KVQq_ButtonTest, HoverReportsTheHintAndNoBandAndMovingOntoAPartIsNoExit)
{
    auto& b = engage (1.0f);
    b.mouseEnter (at (b, { 5.0f, 5.0f }));
    EXPECT_THAT (log->written (AUTOMATABLE_PARAM_ID), ElementsAre (0));
    EXPECT_THAT (log->written (MOUSE_OVER_FILTER), ElementsAre (noBandId));

    log->nonAutomatableWrites.clear();
    // JUCE sends an exit to a component when the mouse moves onto one of its children. The point
    // (20, 10) is inside the 40 by 75 button, so the band must stay as it is; (300, 10) is a real
    // exit.
    b.mouseExit (at (b, { 20.0f, 10.0f }));
    EXPECT_THAT (log->written (MOUSE_OVER_FILTER), IsEmpty()) << "still inside the button";
    b.mouseExit (at (b, { 300.0f, 10.0f }));
    EXPECT_THAT (log->written (MOUSE_OVER_FILTER), ElementsAre (noBandId));
    // Both exits reset the hint to -1, even the one onto a part; just the band write depends on
    // where the mouse went.
    EXPECT_THAT (log->written (AUTOMATABLE_PARAM_ID), ElementsAre (-1, -1));
}

// Parts are placed in the button's coordinates, the caption in the parent's. The push area ends at
// 36 + 39 = 75, the bottom edge, and the socket is centred: (40 - 30) / 2 = 5. The caption is
// centred on the button at 100 + 40 / 2 = 120.
TEST_F (KVQq_ButtonTest, LayoutPlacesPartsAndCaptionInTheParent)
{
    auto& b = engage (1.0f);
    b.setCaption ("ENGAGE");
    // Height 75: scale 2, push area 39, socket and lamp 30.
    EXPECT_EQ (b.getPushArea (0).getBounds(), juce::Rectangle<int> (0, 36, 39, 39));
    EXPECT_EQ (b.getSocket (0).getBounds(), juce::Rectangle<int> (5, 0, 30, 30));
    EXPECT_EQ (b.getLamp().getBounds(), b.getSocket (0).getBounds());
    EXPECT_EQ (b.getCaption().getParentComponent(), &parent);
    EXPECT_EQ (b.getCaption().getBounds().getCentre(), Point<int> (120, 106));
    // The caption is a child of the parent and not of the button, so JUCE does not move it along;
    // the button has to do that itself.
    b.setTopLeftPosition (200, 20);
    EXPECT_EQ (b.getCaption().getBounds().getCentre(), Point<int> (220, 106)) << "the caption follows a move";
    EXPECT_EQ (b.getSocket (0).getImage().getWidth(), 30);
}

TEST_F (KVQq_ButtonTest, NoImageOfSizeZeroBeforeLayout)
{
    KVQq_RealButton unplaced (1, 1);
    EXPECT_FALSE (unplaced.getSocket (0).getImage().isValid());
    EXPECT_FALSE (unplaced.getLamp().getImage().isValid());
    unplaced.setBounds (0, 0, 0, 0);
    EXPECT_FALSE (unplaced.getSocket (0).getImage().isValid());
}

TEST_F (KVQq_ButtonTest, AnUnboundButtonTogglesItsLampAndWritesNothing)
{
    KVQq_RealButton loose (1, 1);
    click (loose.getPushArea (0));
    EXPECT_TRUE (loose.getLamp().isVisible());
    EXPECT_THAT (recorder.events, IsEmpty());
    // A null parent has to be accepted; the step passes by returning.
    loose.addToParent (nullptr);
}

//==============================================================================
TEST_F (KVQq_ButtonTest, AccessibleToggleActionsAndValue)
{
    auto& b = engage (0.0f);
    // Handlers exist on a desktop window only; build the one JUCE would.
    auto owned = b.createAccessibilityHandler();
    auto* handler = owned.get();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);

    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_THAT (recorder.events, ElementsAre (begin (ENGAGE), change (ENGAGE, 1.0f), end (ENGAGE)));
    EXPECT_TRUE (handler->getCurrentState().isChecked());

    recorder.events.clear();
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_THAT (recorder.events, ElementsAre (begin (ENGAGE), change (ENGAGE, 0.0f), end (ENGAGE)));
    EXPECT_FALSE (handler->getCurrentState().isChecked());

    auto* valueInterface = handler->getValueInterface();
    ASSERT_NE (valueInterface, nullptr);
    // Text that names neither state and a NaN must leave ENGAGE at 0. "ON" is then accepted
    // although the button itself spells the state "On", so letter case does not matter.
    valueInterface->setValueAsString ("maybe");
    EXPECT_FLOAT_EQ (value (ENGAGE), 0.0f);
    valueInterface->setValue (std::numeric_limits<double>::quiet_NaN());
    EXPECT_FLOAT_EQ (value (ENGAGE), 0.0f);
    valueInterface->setValueAsString ("ON");
    EXPECT_FLOAT_EQ (value (ENGAGE), 1.0f);
    EXPECT_EQ (valueInterface->getCurrentValueAsString(), juce::String ("On"));

    click (b.getPushArea (0));
    EXPECT_FLOAT_EQ (value (ENGAGE), 0.0f) << "the click after an accessibility action flips from there";
}

// The button itself carries the toggle role, so its parts must not appear as further controls
// beside it.
TEST_F (KVQq_ButtonTest, PushAreasAndTheSingleSocketAreLeftOutOfTheTree)
{
    // JUCE leaves handlers of role "ignored" out of their parent's children.
    auto& b = engage (1.0f);
    EXPECT_EQ (b.getPushArea (0).createAccessibilityHandler()->getRole(), juce::AccessibilityRole::ignored);
    EXPECT_EQ (b.getSocket (0).createAccessibilityHandler()->getRole(), juce::AccessibilityRole::ignored);
    EXPECT_TRUE (b.getSocket (0).createAccessibilityHandler()->isIgnored());
}
