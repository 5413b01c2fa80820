#pragma once

#include "plugin/editor/KVQq_Button.h"

/** The two-state button (ENGAGE), and the base of the switches. */
class KVQq_RealButton : public KVQq_Button
{
public:
    KVQq_RealButton (const juce::int64& innerButtonCount, const juce::int64& positionCount);
};
