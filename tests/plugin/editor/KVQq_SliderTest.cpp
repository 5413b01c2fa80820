/*
 * Sends synthetic mouse, wheel, key and text input to a parameter knob and compares what reaches
 * the parameter store with the expected writes. Every test goes through bind, which stores a start
 * value, builds a new knob on the store and empties the logs, so the lists compared later hold
 * just what came afterwards. Parameter edits arrive in recorder as begin, change and end events,
 * while hover and audition writes arrive in log. Hold times come from a fake clock and direct
 * timerCallback calls, so no test has to wait for a real hold.
 */
#include "plugin/editor/KVQq_Slider.h"
#include "plugin/editor/ParameterBands.h"
#include "support/RepaintCounter.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>
#include <thread>

using namespace SyntheticMouse;
using juce::ModifierKeys;
using juce::Point;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Snaps its drags through the base's reset snap, as the filter knobs do.
struct SnappingKnob : KVQq_Slider
{
    // Passing absoluteDrag tells snapValue that the value comes from a drag. JUCE uses the same
    // argument to mark values from other sources as notDragging.
    float dragValue (float v) override { return (float) snapValue (v, absoluteDrag); }
};

ParamsEvent begin (int i) { return { ParamsEvent::gestureBegin, i }; }
ParamsEvent change (int i, float v) { return { ParamsEvent::change, i, v }; }
ParamsEvent end (int i) { return { ParamsEvent::gestureEnd, i }; }

// The knob is 117 px wide and high, so its exact middle is 58.5 and this point is well inside the
// circle that takes clicks.
const Point<float> centre { 58.0f, 58.0f };

struct KVQq_SliderTest : LoggingStoreFixture
{
    juce::Component parent;
    std::unique_ptr<SnappingKnob> knob;
    FakeClock clock { 1000.0 };

    // The value is stored before attach so that the knob starts from it, and the logs are emptied
    // last so that this setup does not show up in them. A second call in the same test destroys
    // the earlier knob, so references returned before are then dangling.
    SnappingKnob& bind (int index, float value)
    {
        store->setAutomatableValue (nullptr, index, value);
        knob = std::make_unique<SnappingKnob>();
        knob->setClock (clock);
        knob->attach (store.get(), index);
        knob->addToParent (parent, true);
        parent.setBounds (0, 0, 400, 400);
        knob->setBounds (0, 0, 117, 117);
        clearLogs();
        return *knob;
    }

    void clearLogs()
    {
        recorder.events.clear();
        log->nonAutomatableWrites.clear();
    }

    // The knob was given a raw pointer to the store and can still write through it from its
    // destructor, so it is destroyed before the base fixture cleans up.
    void TearDown() override
    {
        knob.reset();
        LoggingStoreFixture::TearDown();
    }

    // A press at y, a drag to y - pixels, the release.
    void dragUp (float fromY, float pixels, ModifierKeys keys = {})
    {
        // Screen y grows downwards, so a positive pixels moves the pointer up and raises the
        // value, and a negative one lowers it.
        const Point<float> down { 58.0f, fromY };
        knob->mouseDown (press (*knob, down, keys));
        knob->mouseDrag (dragTo (*knob, down, { 58.0f, fromY - pixels }, keys));
        knob->mouseUp (press (*knob, { 58.0f, fromY - pixels }, keys));
    }

    float value (int index) const { return store->getAutomatableValue (index); }
};
}

TEST_F (KVQq_SliderTest, ResetClickRestoresTheDefaultInsideOneGesture)
{
    auto& k = bind (LO_BOOST, 5.0f);
    k.mouseDown (press (k, centre, ctrl));
    EXPECT_FALSE (k.isTimerRunning()) << "a reset click starts no audition hold";
    EXPECT_TRUE (k.getValueBox().isVisible());
    // In a normal drag these 50 px would raise the value by 50 / 500 * 10 = 1.0, so a drag that
    // was not ignored would add a second change event.
    k.mouseDrag (dragTo (k, centre, { 58.0f, 8.0f }, ctrl));
    k.mouseUp (press (k, { 58.0f, 8.0f }, ctrl));

    EXPECT_THAT (recorder.events, ElementsAre (begin (LO_BOOST), change (LO_BOOST, 0.0f), end (LO_BOOST)))
        << "the drag after a reset click is ignored";
}

TEST_F (KVQq_SliderTest, ResetNeedsTheResetKeyAlone)
{
    struct Case
    {
        const char* label;
        int reset;
        int fine;
        ModifierKeys keys;
        bool resets;
    };
    // The reset and fine columns are passed to setModifiers, and keys is what the press carries.
    // Shift added to Ctrl stops the reset, so the reset key has to match alone and not just be
    // among the keys held.
    const Case cases[] {
        { "Ctrl", ModifierKeys::ctrlModifier, ModifierKeys::shiftModifier, ctrl, true },
        { "Ctrl with Shift", ModifierKeys::ctrlModifier, ModifierKeys::shiftModifier, ctrl.withFlags (ModifierKeys::shiftModifier), false },
        { "Alt in a format where Ctrl resets", ModifierKeys::ctrlModifier, ModifierKeys::shiftModifier, alt, false },
        { "Alt where Alt resets", ModifierKeys::altModifier, ModifierKeys::ctrlModifier, alt, true },
        { "Ctrl where Alt resets", ModifierKeys::altModifier, ModifierKeys::ctrlModifier, ctrl, false },
    };

    for (auto& c : cases)
    {
        auto& k = bind (LO_BOOST, 5.0f);
        k.setModifiers (c.reset, c.fine);
        k.mouseDown (press (k, centre, c.keys));
        k.mouseUp (press (k, centre, c.keys));
        // Without a reset the click leaves 5.0 as it was, yet it still opens and closes a gesture,
        // so both counts are 1 in either outcome.
        EXPECT_FLOAT_EQ (value (LO_BOOST), c.resets ? 0.0f : 5.0f) << c.label;
        EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), 1) << c.label;
        EXPECT_EQ (recorder.count (ParamsEvent::gestureEnd), 1) << c.label;
    }
}

TEST_F (KVQq_SliderTest, FiveHundredPixelsCoverTheRangeAndTwoThousandWithTheFineKey)
{
    struct Case
    {
        const char* label;
        ModifierKeys keys;
        float pixels;
        float expected;
    };
    // The range is 0 to 10, so 250 px give 250 / 500 * 10 = 5, and 500 px with the fine key give
    // 500 / 2000 * 10 = 2.5. The last row drags down from 0 and has to stay there.
    const Case cases[] {
        { "250 px", none, 250.0f, 5.0f },
        { "500 px", none, 500.0f, 10.0f },
        { "fine 500 px", shift, 500.0f, 2.5f },
        { "fine 2000 px", shift, 2000.0f, 10.0f },
        { "down from the minimum", none, -100.0f, 0.0f },
    };

    for (auto& c : cases)
    {
        bind (LO_BOOST, 0.0f);
        // Starting at y 2100 leaves room for the longest drag, which ends at y 100, so no position
        // becomes negative.
        dragUp (2100.0f, c.pixels, c.keys);
        EXPECT_NEAR (value (LO_BOOST), c.expected, 1.0e-4f) << c.label;
    }
}

TEST_F (KVQq_SliderTest, FineKeyChangedMidDragDoesNotJump)
{
    auto& k = bind (LO_BOOST, 0.0f);
    const Point<float> down { 58.0f, 500.0f };
    k.mouseDown (press (k, down));
    k.mouseDrag (dragTo (k, down, { 58.0f, 400.0f }));
    ASSERT_NEAR (value (LO_BOOST), 2.0f, 1.0e-4f);

    // The knob has to take the current 2.0 at y 400 as its new starting point. Applying the fine
    // speed to the whole 100 px since the press would make the value fall to 0.5.
    k.modifierKeysChanged (withButton (shift));
    k.mouseDrag (dragTo (k, down, { 58.0f, 400.0f }, shift));
    EXPECT_NEAR (value (LO_BOOST), 2.0f, 1.0e-4f) << "pressing the fine key re-anchors the drag";

    // Another 100 px at the fine speed add 100 / 2000 * 10 = 0.5 to the 2.0 held at the new
    // starting point.
    k.mouseDrag (dragTo (k, down, { 58.0f, 300.0f }, shift));
    EXPECT_NEAR (value (LO_BOOST), 2.5f, 1.0e-4f) << "a quarter of the speed";

    // The same jump threatens in the other direction: 200 px since the press at full speed would
    // give 4.0, but the value may not change until the pointer moves again.
    k.modifierKeysChanged (withButton (none));
    k.mouseDrag (dragTo (k, down, { 58.0f, 300.0f }));
    EXPECT_NEAR (value (LO_BOOST), 2.5f, 1.0e-4f) << "releasing it re-anchors too";
}

TEST_F (KVQq_SliderTest, TurningBackAfterAnOvershootMovesAtOnce)
{
    auto& k = bind (LO_BOOST, 0.0f);
    const Point<float> down { 58.0f, 1000.0f };
    k.mouseDown (press (k, down));
    // These 600 px would give 12.0, which the range cuts to 10.0.
    k.mouseDrag (dragTo (k, down, { 58.0f, 400.0f }));
    ASSERT_FLOAT_EQ (value (LO_BOOST), 10.0f);

    // Moving 10 px back takes off 10 / 500 * 10 = 0.2. If the overshoot were remembered, the
    // remaining 590 px would still mean 11.8 and the knob would stay stuck at 10.0.
    k.mouseDrag (dragTo (k, down, { 58.0f, 410.0f }));
    EXPECT_NEAR (value (LO_BOOST), 9.8f, 1.0e-4f);
    k.mouseUp (press (k, { 58.0f, 410.0f }));
}

TEST_F (KVQq_SliderTest, WheelStepsOncePerEventInsideAGesture)
{
    auto& k = bind (LO_BOOST, 5.0f);
    // A wheel delta of 0.2 moves the value by 0.3, which is 3 percent of the range. The last
    // argument of at is the event time, which the knob uses to recognise a repeated delivery.
    k.mouseWheelMove (at (k, centre, none, 10), wheel (0.2f));
    EXPECT_THAT (recorder.events, ElementsAre (begin (LO_BOOST), change (LO_BOOST, 5.3f), end (LO_BOOST)));

    k.mouseWheelMove (at (k, centre, none, 10), wheel (0.2f));
    EXPECT_FLOAT_EQ (value (LO_BOOST), 5.3f) << "a second delivery with the same time stamp";

    // The time has to be new here, otherwise the event would be dropped as a repeat and the check
    // would pass without testing the held button.
    k.mouseWheelMove (at (k, centre, withButton (none), 11), wheel (0.2f));
    EXPECT_FLOAT_EQ (value (LO_BOOST), 5.3f) << "a mouse button is held";

    k.mouseWheelMove (at (k, centre, none, 12), wheel (0.2f, 0.0f, true));
    EXPECT_FLOAT_EQ (value (LO_BOOST), 5.0f) << "reversed wheel";

    // At the rate seen above, a delta of 0.001 would move the value by only 0.0015. That is far
    // below the interval of 0.1, so the step is raised to one whole interval.
    k.mouseWheelMove (at (k, centre, none, 13), wheel (0.001f));
    EXPECT_FLOAT_EQ (value (LO_BOOST), 5.1f) << "a notch moves at least one interval";

    store->setAutomatableValue (nullptr, LO_BOOST, 10.0f);
    // Clearing after the direct store write keeps that write out of the list, which should show
    // the wheel's events alone.
    recorder.events.clear();
    k.mouseWheelMove (at (k, centre, none, 14), wheel (0.2f));
    EXPECT_THAT (recorder.events, IsEmpty()) << "a notch past the end changes nothing";
}

TEST_F (KVQq_SliderTest, ArrowKeysStepTheProportion)
{
    using juce::KeyPress;
    struct Case
    {
        const char* label;
        float from;
        KeyPress key;
        bool used;
        float to;
    };
    // Up and down move by a tenth of the range, here 1.0, or by a hundredth with Shift, while
    // right moves by the interval of 0.1. Steps past an end are cut: 9.5 + 1.0 gives 10.0 and 0.05
    // - 1.0 gives 0.0. Where used is false, keyPressed returns false and JUCE can offer the key to
    // the parent component.
    const Case cases[] {
        { "up", 5.0f, KeyPress (KeyPress::upKey), true, 6.0f },
        { "shift up", 5.0f, KeyPress (KeyPress::upKey, ModifierKeys::shiftModifier, 0), true, 5.1f },
        { "ctrl up is a plain step", 5.0f, KeyPress (KeyPress::upKey, ModifierKeys::ctrlModifier, 0), true, 6.0f },
        { "down", 5.0f, KeyPress (KeyPress::downKey), true, 4.0f },
        { "up stops at the end", 9.5f, KeyPress (KeyPress::upKey), true, 10.0f },
        { "down stops at the start", 0.05f, KeyPress (KeyPress::downKey), true, 0.0f },
        { "right adds one interval", 5.0f, KeyPress (KeyPress::rightKey), true, 5.1f },
        { "shift left is not used", 5.0f, KeyPress (KeyPress::leftKey, ModifierKeys::shiftModifier, 0), false, 5.0f },
    };

    for (auto& c : cases)
    {
        auto& k = bind (LO_BOOST, c.from);
        EXPECT_EQ (k.keyPressed (c.key), c.used) << c.label;
        EXPECT_NEAR (value (LO_BOOST), c.to, 1.0e-4f) << c.label;
        // Each key a step of its own: its value inside a gesture.
        if (c.used)
            EXPECT_THAT (recorder.events, ElementsAre (begin (LO_BOOST), change (LO_BOOST, value (LO_BOOST)), end (LO_BOOST))) << c.label;
        else
            EXPECT_THAT (recorder.events, IsEmpty()) << c.label;
    }

    auto& k = bind (LO_BOOST, 5.0f);
    // Disabling the parent is enough, because a JUCE component counts as enabled only while its
    // parents are enabled too.
    parent.setEnabled (false);
    EXPECT_FALSE (k.keyPressed (KeyPress (KeyPress::upKey))) << "a disabled knob does not take arrows";
    EXPECT_FLOAT_EQ (value (LO_BOOST), 5.0f);
}

TEST_F (KVQq_SliderTest, HoldingAnAuditionedKnobTwoHundredMillisecondsAuditionsItsBand)
{
    store->setNonAutomatableValue (nullptr, AUDITING_OPTION, true);
    auto& k = bind (LO_BOOST, 5.0f);

    k.mouseDown (press (k, centre));
    ASSERT_TRUE (k.isTimerRunning());
    // A timer callback can come before the hold is complete, and the timer then has to keep
    // running. At 199 ms nothing is written; the 1.0 added below makes exactly 200, which already
    // counts as a hold.
    clock.advance (199.0);
    k.timerCallback();
    EXPECT_THAT (log->written (FILTER_AUDITION), IsEmpty()) << "199 ms is not yet a hold";
    EXPECT_TRUE (k.isTimerRunning());

    clock.advance (1.0);
    k.timerCallback();
    EXPECT_THAT (log->written (FILTER_AUDITION), ElementsAre (3));
    EXPECT_FALSE (k.isTimerRunning()) << "one shot";

    // The release writes 0, which ends the audition that the 3 began.
    k.mouseUp (press (k, centre));
    EXPECT_THAT (log->written (FILTER_AUDITION), ElementsAre (3, 0));
    EXPECT_EQ (log->writesWithSource (FILTER_AUDITION), 0);
}

TEST_F (KVQq_SliderTest, AuditionNeedsABandAndTheOption)
{
    store->setNonAutomatableValue (nullptr, AUDITING_OPTION, true);
    // The option is on at this point, so it is the missing band alone that keeps the timer from
    // starting and the release from writing.
    auto& gain = bind (GAIN, 0.0f);
    gain.mouseDown (press (gain, centre));
    EXPECT_FALSE (gain.isTimerRunning()) << "GAIN has no band to audition";
    gain.mouseUp (press (gain, centre));
    EXPECT_THAT (log->written (FILTER_AUDITION), IsEmpty());

    // Now there is a band but no option. The release writes its 0 even though no audition was
    // started, so the expected list is a single 0 and not empty.
    store->setNonAutomatableValue (nullptr, AUDITING_OPTION, false);
    auto& loBoost = bind (LO_BOOST, 5.0f);
    loBoost.mouseDown (press (loBoost, centre));
    clock.advance (250.0);
    loBoost.timerCallback();
    loBoost.mouseUp (press (loBoost, centre));
    EXPECT_THAT (log->written (FILTER_AUDITION), ElementsAre (0)) << "option off: only the release writes";
}

TEST_F (KVQq_SliderTest, ResetKeyReleasedOverTheKnobNoLongerResetsItsDrag)
{
    auto& k = bind (LPF_FREQUENCY, 10000.0f);
    // The pointer enters with the reset key down, and the knob takes note of it. The key goes up
    // again before any button is pressed, so modifierKeysChanged has to clear that note or the
    // next drag would be treated as a reset.
    k.mouseEnter (at (k, centre, ctrl));
    k.modifierKeysChanged (none);

    const Point<float> down { 58.0f, 100.0f };
    k.mouseDown (press (k, down));
    // The range is 1000 to 20000, so 10 px add 10 / 500 * 19000 = 380 to the 10000 at the start.
    k.mouseDrag (dragTo (k, down, { 58.0f, 90.0f }));
    EXPECT_NEAR (value (LPF_FREQUENCY), 10380.0f, 0.01f) << "not the range minimum 1000";

    k.modifierKeysChanged (withButton (ctrl));
    k.mouseDrag (dragTo (k, down, { 58.0f, 80.0f }, ctrl));
    EXPECT_FLOAT_EQ (value (LPF_FREQUENCY), 20000.0f) << "while the reset key is held the drag gives the default";
    // This event still carries Ctrl, so it is the release itself that has to clear the reset
    // state.
    k.mouseUp (press (k, { 58.0f, 80.0f }, ctrl));
    EXPECT_FALSE (k.isResetModifierDown());
}

TEST_F (KVQq_SliderTest, TypedValuesThatAreNoNumberChangeNothing)
{
    auto& k = bind (LO_BOOST, 5.0f);
    auto& box = k.getValueBox();
    const auto shown = box.getText();

    for (const char* text : { "abc", "nan", "inf", "" })
    {
        // With a synchronous notification the knob handles the text before setText returns, so a
        // rejected text has already been replaced when the box is read. The entries "nan" and
        // "inf" matter because number parsers may accept them as floating-point values.
        box.setText (text, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (value (LO_BOOST), 5.0f) << '"' << text << '"';
        EXPECT_EQ (box.getText(), shown) << "after \"" << text << "\" the box shows the current value again";
    }
    EXPECT_THAT (recorder.events, IsEmpty());

    box.setText ("7.5", juce::sendNotificationSync);
    EXPECT_THAT (recorder.events, ElementsAre (begin (LO_BOOST), change (LO_BOOST, 7.5f), end (LO_BOOST)));
    // The box has to show the knob's own formatting of 7.5, which can differ from the text that
    // was typed.
    EXPECT_EQ (box.getText(), k.getTextFromValue (7.5));

    box.setText ("25", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value (LO_BOOST), 10.0f) << "kept inside the range";
}

TEST_F (KVQq_SliderTest, DoubleClickOpensTheValueBoxEditor)
{
    store->setNonAutomatableValue (nullptr, AUDITING_OPTION, true);
    auto& k = bind (LO_BOOST, 5.0f);
    k.mouseDown (press (k, centre));
    // The button is still down, so the hold timer from the press may be running when the editor
    // opens. If it went on, an audition could start while the user is typing.
    k.mouseDoubleClick (event (k, centre, withButton (none), centre, false, 0, 2));

    EXPECT_FALSE (k.isTimerRunning()) << "typing is no hold";
    ASSERT_TRUE (k.getValueBox().isBeingEdited());
    auto* editor = k.getValueBox().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000u));
    EXPECT_EQ (editor->getJustificationType().getFlags(), juce::Justification::centred);
    k.mouseUp (press (k, centre));
}

TEST_F (KVQq_SliderTest, AValueBoxOpenedByADoubleClickMakesNoUndoStep)
{
    auto& k = bind (LO_BOOST, 5.0f);
    advance (1000);

    // As JUCE sends them: the double-click comes after the second release.
    for (int click = 0; click < 2; ++click)
    {
        // Each click opens and closes a gesture without changing the value, and such an empty
        // gesture must not become an undo step.
        k.mouseDown (press (k, centre));
        k.mouseUp (press (k, centre));
    }
    k.mouseDoubleClick (event (k, centre, withButton (none), centre, false, 0, 2));
    ASSERT_TRUE (k.getValueBox().isBeingEdited());
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (false)) << "Undo is lit for nothing to undo";

    k.getValueBox().setText ("7.5", juce::sendNotificationSync);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (true)) << "the typed value";
    // A single undo goes from 7.5 back to 5.0 and leaves nothing more to undo, so the typed value
    // made exactly one step.
    command ("undo");
    EXPECT_FLOAT_EQ (value (LO_BOOST), 5.0f);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (false));
}

// While the box is open it holds the mouse: the knob hears no exit when the
// pointer leaves, and the click elsewhere only closes the box.
TEST_F (KVQq_SliderTest, AValueBoxClosedByAClickElsewhereDisappearsAtOnce)
{
    RepaintCounter window;
    window.addAndMakeVisible (parent);
    auto& k = bind (LO_BOOST, 5.0f);
    // The parent gets its size in bind, so the window can copy the bounds only after that call.
    window.setBounds (parent.getBounds());
    auto& box = k.getValueBox();

    k.mouseEnter (at (k, centre));
    k.mouseDoubleClick (event (k, centre, withButton (none), centre, false, 0, 2));
    ASSERT_TRUE (box.isBeingEdited());
    ASSERT_TRUE (box.isVisible());

    // The count restarts once the editor is open, so it covers only the repaints that closing the
    // box asks for.
    window.repaints = 0;
    // JUCE calls this function on a modal component when a click lands outside it. The cast
    // reaches it through Component, which declares it public.
    static_cast<juce::Component&> (box).inputAttemptWhenModal();
    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_FALSE (box.isVisible()) << "the closed box stays until the pointer passes over the knob again";
    EXPECT_GT (window.repaints, 0) << "nothing asked for the box's place to be drawn again";
}

TEST_F (KVQq_SliderTest, AKnobDestroyedMidPressClosesItsGestureAndAudition)
{
    store->setNonAutomatableValue (nullptr, AUDITING_OPTION, true);
    auto& k = bind (LO_BOOST, 5.0f);
    k.mouseDown (press (k, centre));
    // Completing the 200 ms hold means that both an open gesture and a running audition are left
    // for the destructor to close.
    clock.advance (200.0);
    k.timerCallback();
    ASSERT_EQ (store->getGestureCount (LO_BOOST), 1);

    // From here on k is dangling. The destructor has to do the work of the missing release: it
    // ends the gesture and writes the 0. No change event is expected because the value never
    // moved.
    knob.reset();
    EXPECT_EQ (store->getGestureCount (LO_BOOST), 0);
    EXPECT_THAT (log->written (FILTER_AUDITION), ElementsAre (3, 0));
    EXPECT_THAT (recorder.events, ElementsAre (begin (LO_BOOST), end (LO_BOOST)));

    store->setAutomatableValue (nullptr, LO_BOOST, 6.0f); // no listener left behind
}

// A begin/end pair inside a drag (a typed value committed while the knob is
// held, an accessibility set) must not make the knob forget the drag's own
// gesture when it is destroyed before the release.
TEST_F (KVQq_SliderTest, AKnobDestroyedMidDragClosesTheDragGestureAfterANestedWrite)
{
    struct Case
    {
        const char* name;
        std::function<void (KVQq_Slider&)> nestedWrite;
    };
    const Case cases[] {
        { "typed value", [] (KVQq_Slider& k) { k.getValueBox().setText ("7", juce::sendNotificationSync); } },
        { "accessibility set", [] (KVQq_Slider& k) {
             // What JUCE's accessible value does: a set inside a drag notification of its own.
             const juce::Slider::ScopedDragNotification drag (k);
             // The notification object ends its drag when the lambda returns, so an inner begin
             // and end are complete while the outer mouse press is still open.
             k.setValue (7.0, juce::sendNotificationSync);
         } },
    };

    for (auto& c : cases)
    {
        auto& k = bind (LO_BOOST, 5.0f);
        k.mouseDown (press (k, centre));
        c.nestedWrite (k);
        ASSERT_EQ (value (LO_BOOST), 7.0f) << c.name;

        knob.reset();
        EXPECT_EQ (store->getGestureCount (LO_BOOST), 0) << c.name;
        // The number of pairs is left open, since a nested write may or may not send its own; what
        // counts is that no begin is left without an end.
        EXPECT_EQ (recorder.count (ParamsEvent::gestureBegin), recorder.count (ParamsEvent::gestureEnd)) << c.name;
        store->setAutomatableValue (nullptr, LO_BOOST, 5.0f);
    }
}

TEST_F (KVQq_SliderTest, HoverWritesHintHighlightAndBandWithoutSource)
{
    auto& k = bind (LO_BOOST, 5.0f);
    k.mouseEnter (at (k, centre));
    EXPECT_THAT (log->written (AUTOMATABLE_PARAM_ID), ElementsAre (LO_BOOST));
    EXPECT_THAT (log->written (MOUSE_OVER_PARAM), ElementsAre (0x2));
    // The band is 4 here, whereas an audition of the same knob writes 3, so the two values must
    // not be mixed up.
    EXPECT_THAT (log->written (MOUSE_OVER_FILTER), ElementsAre (4));
    EXPECT_TRUE (k.getValueBox().isVisible()) << "its own bit shows the box";

    // Each of the three values goes back to its own marker for nothing: -1, noHighlightBit and
    // noBandId.
    k.mouseExit (at (k, centre));
    EXPECT_THAT (log->written (AUTOMATABLE_PARAM_ID), ElementsAre (LO_BOOST, -1));
    EXPECT_THAT (log->written (MOUSE_OVER_PARAM), ElementsAre (0x2, noHighlightBit));
    EXPECT_THAT (log->written (MOUSE_OVER_FILTER), ElementsAre (4, noBandId));
    EXPECT_FALSE (k.getValueBox().isVisible());

    for (int index : { AUTOMATABLE_PARAM_ID, MOUSE_OVER_PARAM, MOUSE_OVER_FILTER })
        EXPECT_EQ (log->writesWithSource (index), 0) << "index " << index;

    // A chart handle that edits two parameters writes both bits.
    store->setNonAutomatableValue (nullptr, MOUSE_OVER_PARAM, 0x2 | 0x400);
    // The mask is now 0x402. The box still shows, so the knob tests its own bit 0x2 and does not
    // compare the whole value.
    EXPECT_TRUE (k.getValueBox().isVisible());

    k.mouseDown (press (k, centre));
    // The press alone writes the band, before the pointer has moved.
    EXPECT_THAT (log->written (MOUSE_DRAG_FILTER), ElementsAre (4));
    k.mouseUp (press (k, centre));
}

TEST_F (KVQq_SliderTest, OnlyTheCircleIsHit)
{
    auto& k = bind (LO_BOOST, 5.0f);
    struct Case
    {
        int x, y;
        bool hit;
    };
    // The circle has its centre at 58.5 and a radius of 58.5. The points (1, 58) and (58, 116) are
    // about 57.5 px from the centre and so just inside, while (10, 110) is about 71 px away and
    // outside, although it lies within the square bounds.
    for (auto c : { Case { 58, 58, true }, Case { 1, 58, true }, Case { 58, 116, true },
                    Case { 2, 2, false }, Case { 114, 114, false }, Case { 114, 2, false }, Case { 10, 110, false } })
        EXPECT_EQ (k.hitTest (c.x, c.y), c.hit) << "(" << c.x << ", " << c.y << ")";
}

TEST_F (KVQq_SliderTest, ValueBoxSitsCentredUnderTheKnob)
{
    auto& k = bind (LO_BOOST, 5.0f);
    k.setBounds (100, 50, 117, 117);
    // The box is half as wide as the knob, 58.5 taken as 58, and starts at its bottom edge, 50 +
    // 117 = 167. The centred x is 100 + (117 - 58) / 2 = 129.5 and is expected as 130, while the
    // larger knob below has 58.5 expected as 58. Both fit halves being rounded to the even number.
    EXPECT_EQ (k.getValueBox().getBounds(), juce::Rectangle<int> (130, 167, 58, 20));
    EXPECT_EQ (k.getValueBox().getParentComponent(), &parent);
    // Both flags start as true, so the check passes only if the call really sets them to false.
    bool clicks = true, childClicks = true;
    k.getValueBox().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "the box never takes the knob's clicks";

    k.setBounds (0, 0, 234, 234);
    EXPECT_EQ (k.getValueBox().getBounds(), juce::Rectangle<int> (58, 234, 117, 40));
}

TEST_F (KVQq_SliderTest, StateReadOnAnotherThreadReachesTheKnobOnTheMessageThread)
{
    auto& k = bind (LO_BOOST, 5.0f);
    const auto shown = k.getValueBox().getText();

    auto other = makeStore();
    other->setAutomatableValue (nullptr, LO_BOOST, 6.0f);
    const auto blob = blobOf (other->writeState());

    std::thread host ([&] { store->readState (blob.getData(), blob.getSize(), false); });
    // After the join the read is complete, but the message loop has not run yet. The checks that
    // follow can therefore see the new value in the store and the old one in the knob.
    host.join();

    EXPECT_FLOAT_EQ (value (LO_BOOST), 6.0f) << "the store took the state";
    EXPECT_DOUBLE_EQ (k.getValue(), 5.0) << "the knob is not touched off the message thread";
    EXPECT_EQ (k.getValueBox().getText(), shown);

    // The knob gets the new value from the message loop. Up to 500 turns of 2 ms allow about a
    // second for it, and the loop ends as soon as 6.0 arrives.
    for (int turn = 0; turn < 500 && k.getValue() != 6.0; ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    EXPECT_DOUBLE_EQ (k.getValue(), 6.0);
    EXPECT_EQ (k.getValueBox().getText(), k.getTextFromValue (6.0));
}
