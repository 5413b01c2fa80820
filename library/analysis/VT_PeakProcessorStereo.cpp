#include "library/analysis/VT_PeakProcessorStereo.h"
#include "library/analysis/VT_GainReductionProcessor.h"

namespace juce
{

void VT_PeakProcessorStereo::prepare (double rate, int maxBlock, int channels)
{
    if (! acceptStream (rate, maxBlock, channels, VT_GainReductionProcessor::shortHop (rate)))
        return;

    const auto capacity = 4 * jmax (maxBlockSize, hopSize);
    channelFifos.clear();

    for (int ch = 0; ch < numChannels; ++ch)
        channelFifos.add (new AbstractFifo (capacity));

    resetResult (fifoBuffer, capacity);
    resetResult (outputBuffer, hopSize);
    prepareView (rate, maxBlock, channels);
}

void VT_PeakProcessorStereo::push (const AudioBuffer<float>& block) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        pushChannel (block, ch);
}

void VT_PeakProcessorStereo::pushChannel (const AudioBuffer<float>& block, int& channel) noexcept
{
    auto* fifo = channelFifos[channel];
    const auto num = block.getNumSamples();

    if (fifo == nullptr || num >= fifo->getTotalSize() - fifo->getNumReady())
        return;

    const auto source = block.getNumChannels() == 1 ? 0 : channel;
    const auto silent = block.hasBeenCleared() || source >= block.getNumChannels();
    const auto r = VtFifoRegions::forWrite (*fifo, num);

    // Per-channel FIFOs share one storage, so silence is written as zeros
    // rather than tracked with the storage's single clear flag.
    for (const auto& [start, size, offset] : { std::tuple<int, int, int> { r.start1, r.size1, 0 },
                                               std::tuple<int, int, int> { r.start2, r.size2, r.size1 } })
    {
        if (size <= 0)
            continue;

        auto* out = fifoBuffer.getWritePointer (channel, start);

        if (silent)
            FloatVectorOperations::clear (out, size);
        else
            FloatVectorOperations::copy (out, block.getReadPointer (source, offset), size);
    }

    fifo->finishedWrite (r.total());
}

bool VT_PeakProcessorStereo::process() noexcept
{
    for (int ch = 0; ch < fifoBuffer.getNumChannels(); ++ch)
        if (! processChannel (ch))
            return false;

    return true;
}

bool VT_PeakProcessorStereo::processChannel (int& channel) noexcept
{
    auto* fifo = channelFifos[channel];

    if (fifo == nullptr || channel >= outputBuffer.getNumChannels() || fifo->getNumReady() < hopSize)
        return false;

    const auto r = VtFifoRegions::forRead (*fifo, hopSize);

    if (r.size1 > 0) outputBuffer.copyFrom (channel, 0, fifoBuffer.getReadPointer (channel, r.start1), r.size1);
    if (r.size2 > 0) outputBuffer.copyFrom (channel, r.size1, fifoBuffer.getReadPointer (channel, r.start2), r.size2);

    fifo->finishedRead (r.total());
    return true;
}

} // namespace juce
