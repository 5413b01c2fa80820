#pragma once

#include "library/analysis/VtSlidingMeterProcessor.h"

namespace juce
{

/** The newest 300 ms of the signal, for RMS meters. */
class VT_RmsProcessor : public VtSlidingMeterProcessor
{
public:
    VT_RmsProcessor() noexcept : VtSlidingMeterProcessor (300.0, 4) {}
};

} // namespace juce
