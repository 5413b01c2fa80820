/*
 * Holds what the meters share: taking on a stream's figures, sizing and clearing their buffers,
 * writing blocks to the FIFO and preparing an attached view. A derived prepare() needs
 * acceptStream() to succeed before resetFifo() or resetResult(), as both size their storage by the
 * channel count it stores.
 */
#include "library/analysis/VT_DspProcessor.h"
#include "library/processor/VtMessageThread.h"
#include "library/analysis/VT_MeterView.h"

#include <cmath>
#include <limits>

namespace juce
{

void VT_DspProcessor::pushChannel (const AudioBuffer<float>&, int&) noexcept {}
bool VT_DspProcessor::processChannel (int&) noexcept { return false; }

int VT_DspProcessor::roundHalfEven (double x) noexcept
{
    // Converting a value int cannot hold is undefined; every caller refuses 0.
    const auto rounded = std::nearbyint (x);
    // The negated range also catches NaN, for which both comparisons are false.
    if (! (rounded >= (double) std::numeric_limits<int>::min() && rounded <= (double) std::numeric_limits<int>::max()))
        return 0;

    return (int) rounded;
}

int VT_DspProcessor::frameHop (double rate) noexcept
{
    // 48000 gives 800; 22050 gives 367.5, which rounds to the even 368. Rates of 30 or less give
    // 0, which acceptStream() refuses.
    return roundHalfEven (rate / 60.0);
}

bool VT_DspProcessor::acceptStream (double rate, int maxBlock, int channels, int hop) noexcept
{
    if (! std::isfinite (rate) || hop < 1 || channels < 0)
        return false;

    sampleRate = roundHalfEven (rate);
    maxBlockSize = jmax (0, maxBlock);
    numChannels = channels;
    hopSize = hop;
    return true;
}

void VT_DspProcessor::prepareView (double rate, int maxBlock, int channels)
{
    if (view == nullptr)
        return;

    if (VtMessageThread::isCurrent())
    {
        view->prepare (rate, maxBlock, channels);
        return;
    }

    // The view may be deleted before the message arrives; the SafePointer is then null and the
    // call is dropped.
    MessageManager::callAsync ([safeView = Component::SafePointer<VT_MeterView> (view), rate, maxBlock, channels] {
        if (safeView != nullptr)
            safeView->prepare (rate, maxBlock, channels);
    });
}

void VT_DspProcessor::resetFifo (AbstractFifo& fifo, AudioBuffer<float>& storage, std::atomic<bool>& silent, int capacity)
{
    fifo.setTotalSize (capacity);
    fifo.reset();
    storage.setSize (numChannels, capacity, false, false, true);
    storage.clear();
    // Matches the cleared storage, so the reader starts from silence.
    silent.store (true);
}

void VT_DspProcessor::resetResult (AudioBuffer<float>& buffer, int length)
{
    buffer.setSize (numChannels, length, false, false, true);
    buffer.clear();
}

void VT_DspProcessor::writeToFifo (AbstractFifo& fifo, const AudioBuffer<float>& block) noexcept
{
    const auto regions = VtFifoRegions::forWrite (fifo, block.getNumSamples());
    VtFifoCopy::writeBlock (fifoBuffer, fifoSilent, block, numChannels, regions);
    fifo.finishedWrite (regions.total());
}

} // namespace juce
