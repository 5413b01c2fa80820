#pragma once

// Indices of the automatable parameters. The index is also the host parameter
// order and the PARAM_ID of the saved state, so it must never change.
enum AutomatableParamIndex : int
{
    ENGAGE = 0,
    LO_BOOST,
    LO_CUT,
    LO_HZ,
    HI_BOOST_CURVE,
    HI_BOOST,
    HI_BOOST_KHZ,
    HI_CUT,
    HI_CUT_KHZ,
    GAIN,
    HPF_FREQUENCY,
    HPF_ENGAGE,
    SNAPSHOT,
    HPF_SLOPE,
    LPF_FREQUENCY,
    LPF_ENGAGE,
    LPF_SLOPE,
    THD,
    MAKEUP,
    NUM_AUTOMATABLE_PARAMS
};

inline constexpr const char* AutomatableParamNames[NUM_AUTOMATABLE_PARAMS] = {
    "ENGAGE", "LO BOOST", "LO CUT", "LO Hz", "HI BOOST CURVE", "HI BOOST", "HI BOOST KHz",
    "HI CUT", "HI CUT KHz", "GAIN", "HPF FREQUENCY", "HPF ENGAGE", "SNAPSHOT", "HPF SLOPE",
    "LPF FREQUENCY", "LPF ENGAGE", "LPF SLOPE", "THD", "MAKEUP"
};
