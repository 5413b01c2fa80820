/*
 * Sets up the HPF handle in two stages: the base class takes colour and anchor, then bind attaches
 * the parameters and the value box.
 */
#pragma once

#include "plugin/chart/DigitalFilterHandle.h"
#include "plugin/chart/HpfChartTextBox.h"
#include "plugin/shared/UiLook.h"

/** The handle of the high-pass filter: cutoff 20..250 Hz, switched by HPF ENGAGE. */
class HpfFilterHandle : public DigitalFilterHandle
{
public:
    HpfFilterHandle (KVQqParamsManager& s, const juce::Point<float>& nodeAnchor)
        : DigitalFilterHandle (s, 1, BandColours::hpf(), nodeAnchor)
    {
        /* The limits come from the parameter, so the handle's range follows the parameter's own. */
        const auto range = s.getParameterRange (HPF_FREQUENCY);
        bind ({ HANDLE_X_DRAG_HPF, HPF_FREQUENCY, -1, -1, HPF_ENGAGE, { range.start, range.end }, { -20.0, 20.0 }, {}, 1, true },
              std::make_unique<HpfChartTextBox> (s));
    }
};
