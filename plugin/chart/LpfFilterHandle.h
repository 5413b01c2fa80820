/*
 * Sets up the LPF handle: the base class takes colour and anchor, then bind attaches the cutoff
 * and engage parameters together with the value box.
 */
#pragma once

#include "plugin/chart/DigitalFilterHandle.h"
#include "plugin/chart/LpfChartTextBox.h"
#include "plugin/shared/UiLook.h"

/** The handle of the low-pass filter: cutoff 1000..20000 Hz, switched by LPF ENGAGE. */
class LpfFilterHandle : public DigitalFilterHandle
{
public:
    LpfFilterHandle (KVQqParamsManager& s, const juce::Point<float>& nodeAnchor)
        : DigitalFilterHandle (s, 2, BandColours::lpf(), nodeAnchor)
    {
        /* Read from the parameter, so that the handle and the parameter share the same cutoff
           limits. */
        const auto range = s.getParameterRange (LPF_FREQUENCY);
        bind ({ HANDLE_X_DRAG_LPF, LPF_FREQUENCY, -1, -1, LPF_ENGAGE, { range.start, range.end }, { -20.0, 20.0 }, {}, 2, true },
              std::make_unique<LpfChartTextBox> (s));
    }
};
