#pragma once

#include "plugin/chart/VorlundHandle.h"
#include "plugin/chart/PassiveLobChartTextBox.h"
#include "plugin/shared/UiLook.h"

/** The handle of LO BOOST: LO Hz sideways, LO BOOST up and down; picked a little above its marker. */
class PassiveLoBoostFilterHandle : public VorlundHandle
{
public:
    PassiveLoBoostFilterHandle (KVQqParamsManager& s, const juce::Point<float>& nodeAnchor)
        : VorlundHandle (s, 4, BandColours::loBoost(), nodeAnchor)
    {
        bindBand (HANDLE_XY_DRAG_LO_BOOST, LO_HZ, LO_BOOST, -1, { -20.0, 20.0 }, { 0.0f, 5.0f }, 3, true, std::make_unique<PassiveLobChartTextBox> (s));
    }

    float knobForLevel (float db) const override { return loBoostKnob (db); }
};
