#pragma once

#include "library/analysis/VtSlidingMeterProcessor.h"

namespace juce
{

/** The newest 50 ms of the signal, for a scope. */
class VT_VScopeProcessor : public VtSlidingMeterProcessor
{
public:
    VT_VScopeProcessor() noexcept : VtSlidingMeterProcessor (50.0, 16) {}
};

} // namespace juce
