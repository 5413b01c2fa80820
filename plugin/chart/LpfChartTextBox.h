/*
 * Lists the lines of the LPF value box for its base class: cutoff in kHz, then slope with its
 * engage parameter.
 */
#pragma once

#include "plugin/chart/ChartTextBox.h"
#include "plugin/core/KVQqParamsManager.h"

/** The value box of the LPF handle. */
class LpfChartTextBox : public ChartTextBox
{
public:
    explicit LpfChartTextBox (KVQqParamsManager& s)
        : ChartTextBox (s, { LPF_FREQUENCY, -1, LPF_ENGAGE, 32, { { LineKind::filterKHz, LPF_FREQUENCY }, { LineKind::filterSlope, LPF_ENGAGE, LPF_SLOPE } } })
    {
    }
};
