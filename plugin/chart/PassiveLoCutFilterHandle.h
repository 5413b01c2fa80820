#pragma once

#include "plugin/chart/VorlundHandle.h"
#include "plugin/chart/PassiveLocChartTextBox.h"
#include "plugin/shared/UiLook.h"

/** The handle of LO CUT: LO Hz sideways, LO CUT down from 0 dB; picked a little below its marker. */
class PassiveLoCutFilterHandle : public VorlundHandle
{
public:
    PassiveLoCutFilterHandle (KVQqParamsManager& s, const juce::Point<float>& nodeAnchor)
        : VorlundHandle (s, 8, BandColours::loCut(), nodeAnchor)
    {
        bindBand (HANDLE_XY_DRAG_LO_CUT, LO_HZ, LO_CUT, -1, { -20.0, 0.0 }, { 0.0f, -5.0f }, 4, false, std::make_unique<PassiveLocChartTextBox> (s));
    }

    float knobForLevel (float db) const override { return loCutKnob (db); }
};
