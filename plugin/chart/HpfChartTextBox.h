/*
 * Describes the HPF value box to its base class as data: a cutoff line above a slope line.
 */
#pragma once

#include "plugin/chart/ChartTextBox.h"
#include "plugin/core/KVQqParamsManager.h"

/** The value box of the HPF handle. */
class HpfChartTextBox : public ChartTextBox
{
public:
    /* The slope line names HPF_ENGAGE as well as HPF_SLOPE. */
    explicit HpfChartTextBox (KVQqParamsManager& s)
        : ChartTextBox (s, { HPF_FREQUENCY, -1, HPF_ENGAGE, 32, { { LineKind::filterHz, HPF_FREQUENCY }, { LineKind::filterSlope, HPF_ENGAGE, HPF_SLOPE } } })
    {
    }
};
