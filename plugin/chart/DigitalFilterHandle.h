#pragma once

#include "plugin/chart/ChartHandle.h"

/** The handle of one of the plug-in's own filters: drawn on the 0 dB row at the
    cutoff, dragged sideways to set the cutoff (no vertical value), and
    double-clicked to switch the filter on or off, unless the double-click lands
    on a line of its value box, which it then opens for typing. The third value it
    receives is the band's order, which only decides whether it is active. */
class DigitalFilterHandle : public ChartHandle
{
public:
    static constexpr int markerSize = 12;
    static constexpr int imageId = 27;

    DigitalFilterHandle (KVQqParamsManager& store, int bandId, juce::Colour colour, const juce::Point<float>& anchor);

    void setX (const float& x) override;
    void setY (const float&) override {}
    void setQ (const float& order) override;
    void setValues (float x, float y, float order) override;
    void dragTo (juce::Point<float> targetCentre) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
};
