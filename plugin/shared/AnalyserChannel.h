#pragma once

#include "library/params/VtStoredNumber.h"

/** The stored ANALYSER CHANNEL read as the groups it shows: 0 input only,
    1 output only, 2 both, 3 neither. Any other stored value shows neither, and
    a click on a channel button leaves it alone. */
struct AnalyserChannel
{
    /** 0 to 3, or -1 when the stored value is none of the four. */
    int choice = -1;

    static AnalyserChannel fromStored (const juce::var& stored)
    {
        return { juce::VtStoredNumber::wholeIn (stored, 0, 3).value_or (-1) };
    }

    bool showsInput() const noexcept { return choice == 0 || choice == 2; }
    bool showsOutput() const noexcept { return choice == 1 || choice == 2; }
};
