/*
 * Walks one button through its states, with blinking derived from two inputs: units are listed and
 * none is connected. The test calls the blink step itself, so no timer has to run.
 */
#include "library/widgets/MenuBarUsbButton.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

namespace
{
// The default scheme's normal and accent colours.
const juce::Colour normal (0xffb3b6bdu), accent (0xff0092ffu);
}

TEST (MenuBarUsbButton, BlinksWhileUnitsAreListedAndNoneIsOurs)
{
    juce::MenuBarUsbButton usb;
    usb.setColours (juce::MenuColourScheme::defaults());
    EXPECT_FALSE (usb.isBlinking());
    EXPECT_EQ (usb.getNormalColour(), normal);

    // Blinking begins in the normal colour; the accent appears with the first blink step.
    usb.setUnitsAvailable (3);
    EXPECT_TRUE (usb.isBlinking());
    EXPECT_EQ (usb.getNormalColour(), normal);
    usb.blink();
    EXPECT_EQ (usb.getNormalColour(), accent);

    // Connecting stops the blinking and holds the accent, whatever phase the blink was in.
    usb.setConnected (true);
    EXPECT_FALSE (usb.isBlinking());
    EXPECT_EQ (usb.getNormalColour(), accent);

    usb.setConnected (false);
    EXPECT_TRUE (usb.isBlinking());
    EXPECT_EQ (usb.getNormalColour(), normal) << "the blink starts from the normal colour";

    usb.setUnitsAvailable (0);
    EXPECT_FALSE (usb.isBlinking());
    EXPECT_EQ (usb.getNormalColour(), normal);
}
