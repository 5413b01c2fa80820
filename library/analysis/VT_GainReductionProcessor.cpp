#include "library/analysis/VT_GainReductionProcessor.h"
#include "library/analysis/VT_MeterView.h"

namespace juce
{

VT_GainReductionProcessor::~VT_GainReductionProcessor()
{
    if (view != nullptr)
        view->detachProcessor (0);
}

int VT_GainReductionProcessor::shortHop (double rate) noexcept
{
    return roundHalfEven (rate * (double) (1000.0f / 60.0f) / 1000.0);
}

void VT_GainReductionProcessor::prepare (double rate, int maxBlock, int channels)
{
    if (! acceptStream (rate, maxBlock, channels, shortHop (rate)))
        return;

    resetFifo (fifo, fifoBuffer, fifoSilent, 4 * jmax (maxBlockSize, hopSize));
    resetResult (outputBuffer, hopSize);
    prepareView (rate, maxBlock, channels);
}

void VT_GainReductionProcessor::push (const AudioBuffer<float>& block) noexcept
{
    writeToFifo (fifo, block);
}

bool VT_GainReductionProcessor::process() noexcept
{
    if (hopSize < 1 || fifo.getNumReady() < hopSize)
        return false;

    if (! outputBuffer.hasBeenCleared())
        outputBuffer.clear();

    const auto hop = VtFifoRegions::forRead (fifo, hopSize);
    VtFifoCopy::readRegions (outputBuffer, 0, fifoBuffer, fifoSilent.load (std::memory_order_relaxed), numChannels, hop);
    fifo.finishedRead (hop.total());
    return true;
}

} // namespace juce
