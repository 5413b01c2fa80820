/*
 * Supplies the HI BOOST value box with its three lines, top to bottom: switched frequency in kHz,
 * boost knob and curve.
 */
#pragma once

#include "plugin/chart/ChartTextBox.h"
#include "plugin/core/KVQqParamsManager.h"

/** The value box of the HI BOOST handle. */
class PassiveHibChartTextBox : public ChartTextBox
{
public:
    explicit PassiveHibChartTextBox (KVQqParamsManager& s)
        : ChartTextBox (s, { HI_BOOST_KHZ, HI_BOOST, HI_BOOST_CURVE, 35, { { LineKind::switchKHz, HI_BOOST_KHZ }, { LineKind::knob, HI_BOOST }, { LineKind::curve, HI_BOOST_CURVE } } })
    {
    }
};
