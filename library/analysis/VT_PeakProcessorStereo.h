#pragma once

#include "library/analysis/VT_DspProcessor.h"

namespace juce
{

/** Hands the display the newest hop (1/60 s) of each channel through one FIFO
    per channel, so channels can be fed and read separately. A block that does
    not fit whole is dropped for that channel; a mono block feeds every channel. */
class VT_PeakProcessorStereo : public VT_DspProcessor
{
public:
    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void push (const AudioBuffer<float>& block) noexcept override;
    void pushChannel (const AudioBuffer<float>& block, int& channel) noexcept override;
    bool process() noexcept override;
    bool processChannel (int& channel) noexcept override;

private:
    OwnedArray<AbstractFifo> channelFifos;
};

} // namespace juce
