#pragma once

#include "library/analysis/VT_DspProcessor.h"

namespace juce
{

/** Hands the display the newest hop (1/60 s) of a gain-reduction signal.
    Detaches itself from its view when destroyed. */
class VT_GainReductionProcessor : public VT_DspProcessor
{
public:
    ~VT_GainReductionProcessor() override;

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void push (const AudioBuffer<float>& block) noexcept override;
    bool process() noexcept override;

    /** The hop of the hop-sized meters: 1000/60 ms held in single precision. */
    static int shortHop (double sampleRate) noexcept;

private:
    AbstractFifo fifo { 1 };
};

} // namespace juce
