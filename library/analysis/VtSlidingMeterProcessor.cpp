/*
 * Buffers pushed blocks in a FIFO and moves them hop by hop into a history whose newest stretch
 * becomes the result. A process call consumes at most one hop, so a backlog takes several calls.
 */
#include "library/analysis/VtSlidingMeterProcessor.h"

namespace juce
{

void VtSlidingMeterProcessor::prepare (double rate, int maxBlock, int channels)
{
    const auto hop = frameHop (rate);

    if (! acceptStream (rate, maxBlock, channels, hop))
        return;

    // Integer division drops the partial hop: 14400 samples with a hop of 1000 give 14000, and
    // jmax keeps at least one hop.
    windowLength = jmax (1, roundHalfEven (rate * windowMs / 1000.0) / hop) * hop;
    resetFifo (fifo, fifoBuffer, fifoSilent, fifoHops * jmax (maxBlockSize, hopSize));
    history.prepare (numChannels, windowLength, hopSize);
    result = &history.newest();
    prepareView (rate, maxBlock, channels);
}

void VtSlidingMeterProcessor::push (const AudioBuffer<float>& block) noexcept
{
    writeToFifo (fifo, block);
}

bool VtSlidingMeterProcessor::process() noexcept
{
    if (hopSize < 1 || fifo.getNumReady() < hopSize)
        return false;

    const auto hop = VtFifoRegions::forRead (fifo, hopSize);
    history.writeHop (fifoBuffer, fifoSilent.load (std::memory_order_relaxed), hop);
    // Released after the copy, since the producer may overwrite these samples from here on.
    fifo.finishedRead (hop.total());
    result = &history.newest();
    return true;
}

} // namespace juce
