#pragma once

#include "plugin/editor/KVQq_PositionSwitch.h"

/** The off / 12 / 24 dB/oct switch of a digital filter. It drives two
    parameters: the filter's engage and its slope (0 = 12, 1 = 24). Selecting
    off leaves the slope alone, so switching the filter back on restores it.
    Each parameter is written only when it differs; one position's writes
    are one edit. */
class DSP_SlopeSwitch : public KVQq_PositionSwitch
{
public:
    DSP_SlopeSwitch (const juce::int64& innerButtonCount, const juce::int64& positionCount);
    ~DSP_SlopeSwitch() override;

    void attach (juce::VtParamsManager* manager, const int& engageIndex, const int& slopeIndex);

    void automatableParamChanged (int index, float value) override;

protected:
    void writePosition() override;
    int positionFromStore() const override;

private:
    int slopeIndex = -1;
};
