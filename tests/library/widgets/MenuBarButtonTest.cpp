/*
 * Sends a right click and then a plain one straight to the button's mouse methods and records what
 * both handlers read from it. The button must set its flag before calling a handler, and the
 * second click must replace the value left by the first, giving true, true, false, false.
 */
#include "library/widgets/MenuBarTextButton.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

TEST (MenuBarButton, TellsItsHandlersWhetherTheRightButtonClicks)
{
    juce::MenuBarTextButton b;
    b.setBounds (0, 0, 80, 50);
    std::vector<bool> seen;
    b.onMouseDown = [&] { seen.push_back (b.wasRightClick()); };
    b.onMouseUp = [&] { seen.push_back (b.wasRightClick()); };

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    b.mouseDown (SyntheticMouse::event (b, { 10, 10 }, right, { 10, 10 }, false));
    b.mouseUp (SyntheticMouse::event (b, { 10, 10 }, right, { 10, 10 }, false));
    b.mouseDown (SyntheticMouse::press (b, { 10, 10 }));
    b.mouseUp (SyntheticMouse::press (b, { 10, 10 }));

    EXPECT_EQ (seen, (std::vector<bool> { true, true, false, false }));
    EXPECT_FALSE (b.wasRightClick()) << "only inside the handlers";
}
