#pragma once

#include "plugin/chart/ChartTextBox.h"
#include "plugin/core/KVQqParamsManager.h"

/** The value box of the LO CUT handle. */
class PassiveLocChartTextBox : public ChartTextBox
{
public:
    explicit PassiveLocChartTextBox (KVQqParamsManager& s)
        : ChartTextBox (s, { LO_HZ, LO_CUT, -1, 34, { { LineKind::switchHz, LO_HZ }, { LineKind::knob, LO_CUT } } })
    {
    }
};
