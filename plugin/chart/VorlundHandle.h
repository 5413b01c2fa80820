#pragma once

#include "plugin/chart/ChartHandle.h"

/** The handle of one of the unit's bands. Dragging it sideways moves the band's
    frequency switch (continuously during the drag, snapped to the nearest
    switch position at the release); dragging it up or down turns the band's
    knob, the level under the mouse turned into a knob value by the band's fixed
    inverse curve. A double-click opens the line of the value box under it.
    Gestures open before the press's values are written and close after the
    release's, so every write of the band node falls inside them. */
class VorlundHandle : public ChartHandle
{
public:
    static constexpr int markerSize = 16;

    VorlundHandle (KVQqParamsManager& store, int bandId, juce::Colour colour, const juce::Point<float>& anchor);

    void setX (const float& x) override;
    void setY (const float& y) override;
    void setQ (const float& q) override;
    void setValues (float x, float y, float q) override;
    void dragTo (juce::Point<float> targetCentre) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The knob value that gives a level (dB) under the mouse, by band. Knobs
        are not clamped here; the band node clamps what it takes. */
    virtual float knobForLevel (float db) const = 0;

    static float loBoostKnob (float db) noexcept;
    static float loCutKnob (float db) noexcept;
    static float hiCutKnob (float db) noexcept;
    static float hiBoostKnob (float db, float curve) noexcept;

    /** The marker image of a unit band: LO BOOST 28, LO CUT 29, HI BOOST 30, HI CUT 31; -1 for any other. */
    static int imageIdForBand (int bandId) noexcept;

    float getLastStoreX() const noexcept { return lastStoreX; }

protected:
    /** Binds a unit band: limits from the frequency switch's physical range. */
    void bindBand (int dragValue, int xParam, int yParam, int qParam, juce::Range<double> dbLimits,
                   juce::Point<float> pickOffset, int auditionBand, bool boxAbove, std::unique_ptr<ChartTextBox>);

    float lastStoreX = -1.0f;
};
