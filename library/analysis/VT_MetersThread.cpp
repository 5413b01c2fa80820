#include "library/analysis/VT_MetersThread.h"

namespace juce
{

VT_MetersThread::VT_MetersThread (int numChannels, int blockSize, int fifoCapacity)
    : Thread ("DEBUG: Meters Testing Thread"),
      fifo (jmax (fifoCapacity, blockSize + 1)),
      fifoBuffer (numChannels, jmax (fifoCapacity, blockSize + 1)),
      blockBuffer (numChannels, blockSize)
{
    fifoBuffer.clear();
    blockBuffer.clear();
}

VT_MetersThread::~VT_MetersThread()
{
    // Too late for a subclass's processBlock; each subclass stops first.
    stopMetersThread();
}

void VT_MetersThread::stopMetersThread()
{
    signalThreadShouldExit();
    dataReady.signal();
    stopThread (-1);
}

void VT_MetersThread::push (const AudioBuffer<float>& block) noexcept
{
    const auto regions = VtFifoRegions::forWrite (fifo, block.getNumSamples());
    VtFifoCopy::writeBlock (fifoBuffer, fifoSilent, block, fifoBuffer.getNumChannels(), regions);
    fifo.finishedWrite (regions.total());
}

int VT_MetersThread::processReadyBlocks()
{
    const auto blockSize = blockBuffer.getNumSamples();
    int count = 0;

    while (blockSize > 0 && fifo.getNumReady() >= blockSize && ! threadShouldExit())
    {
        const auto r = VtFifoRegions::forRead (fifo, blockSize);
        VtFifoCopy::readRegions (blockBuffer, 0, fifoBuffer, fifoSilent.load (std::memory_order_relaxed),
                                 blockBuffer.getNumChannels(), r);
        fifo.finishedRead (r.total());
        processBlock (blockBuffer);
        ++count;
    }

    return count;
}

void VT_MetersThread::run()
{
    while (! threadShouldExit())
        if (processReadyBlocks() == 0)
            dataReady.wait (10);
}

} // namespace juce
