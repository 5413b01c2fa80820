#pragma once

#include "plugin/chart/ChartTextBox.h"
#include "plugin/core/KVQqParamsManager.h"

/** The value box of the LO BOOST handle. */
class PassiveLobChartTextBox : public ChartTextBox
{
public:
    explicit PassiveLobChartTextBox (KVQqParamsManager& s)
        : ChartTextBox (s, { LO_HZ, LO_BOOST, -1, 33, { { LineKind::switchHz, LO_HZ }, { LineKind::knob, LO_BOOST } } })
    {
    }
};
