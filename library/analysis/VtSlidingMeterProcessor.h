#pragma once

#include "library/analysis/VT_DspProcessor.h"
#include "library/analysis/VtMeterHistory.h"

namespace juce
{

/** A meter whose result is the newest stretch of a fixed duration, refreshed
    once per hop through overlapping windows. The window is a whole number of
    hops (the duration rounded down to one), so no hop is ever written past a
    window's end. */
class VtSlidingMeterProcessor : public VT_DspProcessor
{
public:
    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void push (const AudioBuffer<float>& block) noexcept override;
    bool process() noexcept override;

    int getWindowLength() const noexcept { return windowLength; }
    /** How many hops one result spans. */
    int getNumWindows() const noexcept { return hopSize > 0 ? windowLength / hopSize : 0; }

protected:
    VtSlidingMeterProcessor (double durationMs, int fifoCapacityInBlocks) noexcept
        : windowMs (durationMs), fifoHops (fifoCapacityInBlocks) {}

private:
    const double windowMs;
    const int fifoHops;

    AbstractFifo fifo { 1 };
    VtMeterHistory history;
    int windowLength = 0;
};

} // namespace juce
