#pragma once

#include "plugin/chart/ChartTextBox.h"
#include "plugin/core/KVQqParamsManager.h"

/** The value box of the HI CUT handle. */
class PassiveHicChartTextBox : public ChartTextBox
{
public:
    explicit PassiveHicChartTextBox (KVQqParamsManager& s)
        : ChartTextBox (s, { HI_CUT_KHZ, HI_CUT, -1, 36, { { LineKind::switchKHz, HI_CUT_KHZ }, { LineKind::knob, HI_CUT } } })
    {
    }
};
