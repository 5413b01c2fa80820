/*
 * Feeds channel 0 of each audio block into a FIFO, dropping blocks unless both flags are set; the
 * constructor swaps unusable sizes for workable ones.
 */
#include "library/analysis/OscilloscopeSource.h"

namespace juce
{

OscilloscopeSource::OscilloscopeSource (int samplesPerBlock, int fifoCapacity)
    : fifo (jmax (1, fifoCapacity)),
      fifoBuffer (1, jmax (1, fifoCapacity)),
      blockSize (isUsableBlockSize (samplesPerBlock) ? samplesPerBlock : defaultBlockSize)
{
    fifoBuffer.clear();
}

void OscilloscopeSource::push (const AudioBuffer<float>& block) noexcept
{
    if (! acceptingData.load (std::memory_order_relaxed) || ! displayActive.load (std::memory_order_relaxed))
        return;

    const auto regions = VtFifoRegions::forWrite (fifo, block.getNumSamples());
    VtFifoCopy::writeBlock (fifoBuffer, fifoSilent, block, 1, regions);
    // Makes the samples visible to the reader, so the copy must be complete first.
    fifo.finishedWrite (regions.total());
}

} // namespace juce
