#pragma once

#include "plugin/chart/VorlundHandle.h"

/** The handle of HI BOOST: HI BOOST KHz sideways, HI BOOST up and down (its
    inverse curve depends on HI BOOST CURVE), and the mouse wheel turns HI BOOST
    CURVE by 15 % of its range per unit of wheel delta, at least one step. */
class PassiveHiBoostFilterHandle : public VorlundHandle
{
public:
    PassiveHiBoostFilterHandle (KVQqParamsManager& store, int bandId, juce::Colour colour, const juce::Point<float>& anchor);

    float knobForLevel (float db) const override { return hiBoostKnob (db, qValue); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    const juce::NormalisableRange<double> curveRange;
};
