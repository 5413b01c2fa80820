/*
 * Checks what a component wrapped in juce::Vt_ComponentWithHint writes to its store as the mouse
 * comes and goes. A test builds a wrapper, sends it one enter and one exit through hover, then
 * reads the fixture's log or the calls its own callback collected. A bound hint is expected to
 * write its value on enter and -1 on exit, with no source given.
 */
#include "library/widgets/Vt_ComponentWithHint.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include "support/WriteLoggingStore.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using HintedComponentTest = LoggingStoreFixture;

namespace
{
// Calls the two handlers directly, so no window or real pointer is needed. Enter must come first,
// as the tests expect the value and then the -1 that clears it.
void hover (juce::Component& c)
{
    c.mouseEnter (SyntheticMouse::at (c, { 5.0f, 5.0f }));
    c.mouseExit (SyntheticMouse::at (c, { 5.0f, 5.0f }));
}
}

TEST_F (HintedComponentTest, AutomatableHintWritesIdThenMinusOneWithoutSource)
{
    juce::Vt_ComponentWithHint<juce::Component> c;
    c.setHint (store.get(), 5);
    hover (c);

    EXPECT_THAT (log->written (AUTOMATABLE_PARAM_ID), ElementsAre (5, -1));
    EXPECT_EQ (log->writesWithSource (AUTOMATABLE_PARAM_ID), 0);
    EXPECT_THAT (log->written (NON_AUTOMATABLE_PARAM_ID), IsEmpty());
}

TEST_F (HintedComponentTest, NonAutomatableHintWritesOnlyItsOwnValue)
{
    juce::Vt_ComponentWithHint<juce::Component> c;
    c.setNonAutomatableHint (store.get(), 30);
    hover (c);

    EXPECT_THAT (log->written (NON_AUTOMATABLE_PARAM_ID), ElementsAre (30, -1));
    EXPECT_EQ (log->writesWithSource (NON_AUTOMATABLE_PARAM_ID), 0);
    EXPECT_THAT (log->written (AUTOMATABLE_PARAM_ID), IsEmpty());
}

// The second wrapper has an id but a null store, so the hover must skip the write rather than go
// through the pointer.
TEST_F (HintedComponentTest, NoCallbackOrNoStoreWritesNothing)
{
    juce::Vt_ComponentWithHint<juce::Component> plain;
    hover (plain);

    juce::Vt_ComponentWithHint<juce::Component> unbound;
    unbound.setHint (nullptr, 5);
    hover (unbound);

    EXPECT_THAT (log->nonAutomatableWrites, IsEmpty());
}

TEST_F (HintedComponentTest, ConstructorArgumentsReachTheComponent)
{
    juce::Vt_ComponentWithHint<juce::Slider> slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    std::vector<bool> calls;
    slider.onMouseOverChanged = [&] (bool over) { calls.push_back (over); };
    hover (slider);
    EXPECT_THAT (calls, ElementsAre (true, false));
}
