#include "library/analysis/VT_KMeterProcessor.h"

namespace juce
{

void VT_KMeterProcessor::prepare (double rate, int maxBlock, int channels)
{
    const auto hop = frameHop (rate);

    if (! acceptStream (rate, maxBlock, channels, hop))
        return;

    windowLength = jmax (1, roundHalfEven (rate * 600.0 / 1000.0) / hop) * hop;
    const auto capacity = 4 * jmax (maxBlockSize, hopSize);
    resetFifo (fifo, fifoBuffer, fifoSilent, capacity);
    resetResult (kFifoBuffer, capacity);
    kFifoSilent.store (true);

    rawHistory.prepare (numChannels, windowLength, hopSize);
    kHistory.prepare (numChannels, windowLength, hopSize);
    result = &rawHistory.newest();
    resetResult (kOutputBuffer, windowLength);
    kResult = &kOutputBuffer;

    kFilters.resize ((size_t) numChannels);
    regionPointers.assign ((size_t) numChannels, nullptr);

    for (auto& f : kFilters)
        f.setSampleRate (rate);

    prepareView (rate, maxBlock, channels);
}

void VT_KMeterProcessor::push (const AudioBuffer<float>& block) noexcept
{
    const auto regions = VtFifoRegions::forWrite (fifo, block.getNumSamples());
    VtFifoCopy::writeBlock (fifoBuffer, fifoSilent, block, numChannels, regions);

    if (kWeightingEnabled)
        writeWeighted (block, regions);

    fifo.finishedWrite (regions.total());
}

void VT_KMeterProcessor::writeWeighted (const AudioBuffer<float>& block, const VtFifoRegions& r) noexcept
{
    auto allAtRest = true;

    for (auto& f : kFilters)
        allAtRest = allAtRest && f.isAtRest();

    // Silence into filters at rest stays silence: leave the storage untouched.
    if (block.hasBeenCleared() && allAtRest)
    {
        VtFifoCopy::writeBlock (kFifoBuffer, kFifoSilent, block, numChannels, r);
        return;
    }

    for (const auto& [start, size, offset] : { std::tuple<int, int, int> { r.start1, r.size1, 0 },
                                               std::tuple<int, int, int> { r.start2, r.size2, r.size1 } })
    {
        if (size <= 0)
            continue;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = kFifoBuffer.getWritePointer (ch, start);
            regionPointers[(size_t) ch] = out;

            if (block.hasBeenCleared() || ch >= block.getNumChannels())
                FloatVectorOperations::clear (out, size);
            else
                FloatVectorOperations::copy (out, block.getReadPointer (ch, offset), size);
        }

        KWeightingFilter::processChannels (kFilters.data(), regionPointers.data(), numChannels, size);
    }

    kFifoSilent.store (false, std::memory_order_relaxed);
}

bool VT_KMeterProcessor::process() noexcept
{
    if (hopSize < 1 || fifo.getNumReady() < hopSize)
        return false;

    const auto hop = VtFifoRegions::forRead (fifo, hopSize);
    rawHistory.writeHop (fifoBuffer, fifoSilent.load (std::memory_order_relaxed), hop);
    result = &rawHistory.newest();

    if (kWeightingEnabled)
    {
        kHistory.writeHop (kFifoBuffer, kFifoSilent.load (std::memory_order_relaxed), hop);
        kResult = &kHistory.newest();
    }

    fifo.finishedRead (hop.total());
    return true;
}

} // namespace juce
