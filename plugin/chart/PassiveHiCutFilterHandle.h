#pragma once

#include "plugin/chart/VorlundHandle.h"
#include "plugin/chart/PassiveHicChartTextBox.h"
#include "plugin/shared/UiLook.h"

/** The handle of HI CUT: HI CUT KHz sideways, HI CUT up and down. */
class PassiveHiCutFilterHandle : public VorlundHandle
{
public:
    PassiveHiCutFilterHandle (KVQqParamsManager& s, const juce::Point<float>& nodeAnchor)
        : VorlundHandle (s, 32, BandColours::hiCut(), nodeAnchor)
    {
        bindBand (HANDLE_XY_DRAG_HI_CUT, HI_CUT_KHZ, HI_CUT, -1, { -20.0, 20.0 }, { 0.0f, 0.0f }, 6, false, std::make_unique<PassiveHicChartTextBox> (s));
    }

    float knobForLevel (float db) const override { return hiCutKnob (db); }
};
