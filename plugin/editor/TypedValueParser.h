#pragma once

#include <JuceHeader.h>

/** Reads a value typed into a control's text box.

    Accepts the number with or without the control's unit (case and surrounding
    blanks do not matter), kilohertz in a "Hz" box (2kHz), seconds in an "ms" box
    (1.5s), bels in a "dB" box (2b), a comma as decimal point, and one arithmetic
    operation (440*2, 8/2, 1.5-0.5; a division by zero gives 1000).

    On success the text is rewritten to the plain decimal number ("." as point in
    every locale) and true is returned; the caller reads it with getDoubleValue.
    On failure (no digit, an operand without a digit, two operators of one kind,
    stray characters, a result beyond float, an operand with more than 40 digits
    before the point, whatever its length) false is returned, the text may be
    partly normalised and the control must keep its value. */
bool parseTypedValue (juce::String& text, const juce::String& unit);
