/*
 * Turns each hop of FIFO samples into magnitude spectra and passes the newest to a reader without
 * locks. processOverlap adds the hop to the overlapping slots, windows and transforms a copy of
 * one frame into the back half of the work buffers, and publish makes that half the front.
 * getSpectrum claims the front, combines its channels by display mode and releases it. Both sides
 * meet only in the atomic exchange word, which holds the front index, a flag for unread data and a
 * flag for a copy in progress.
 */
#include "library/analysis/VT_FFT_Stage.h"
#include "library/analysis/VtFftFrameHelpers.h"

#include <algorithm>

namespace juce
{

VT_FFT_Stage::VT_FFT_Stage (int fftOrder, const std::atomic<int>& code, const BufferList& fifo,
                            const std::atomic<bool>* silent, int config)
    : size (1 << fftOrder), fft (fftOrder), overlapCode (code), channelConfig (config), fifoBuffers (fifo), fifoSilent (silent)
{
    for (int w = 0; w < numWindows; ++w)
    {
        windows[(size_t) w].resize (size);
        fillWindowSummingToSize (windows[(size_t) w].getRawDataPointer(), size, w);
    }

    // The transform works in place and needs 2N floats for N samples, so each buffer is twice the
    // frame size.
    for (auto& half : work)
        for (auto& buffer : fifoBuffers)
            half.emplace_back (buffer.getNumChannels(), 2 * size);

    std::vector<int> channels;
    for (auto& buffer : fifoBuffers)
        channels.push_back (buffer.getNumChannels());

    slots.configure (maxSlots, std::move (channels), size);
    // Slots are built before slotsFor is asked below, because its answer is capped by the number
    // built.
    ensureSlots (overlapCode.load());
    resetStopped();
    slots.use (slotsFor (overlapCode.load()));
}

int VT_FFT_Stage::slotsFor (int code) const noexcept
{
    // A code above N would leave a hop of 0 samples: the loop would never advance.
    return jlimit (1, std::min ({ maxSlots, size, jmax (1, slots.getNumBuilt()) }), code);
}

void VT_FFT_Stage::ensureSlots (int code)
{
    // Capped by the size as well: for 8 points, code 16 builds 8 slots.
    slots.build (jlimit (1, jmin (maxSlots, size), code));
}

bool VT_FFT_Stage::isStereo (int group) const noexcept
{
    return channelConfig == 2 || (channelConfig == 1 && group > 0);
}

void VT_FFT_Stage::selectWindow (int index) noexcept
{
    // Only switches between tables filled in the constructor, so it costs no computation on the
    // analysis thread.
    currentWindow = &windows[(size_t) jlimit (0, numWindows - 1, index)];
}

void VT_FFT_Stage::processOverlap (int code, int start1, int size1, int start2, int size2) noexcept
{
    // The slots are rearranged only when the count in use changes, as after a new overlap code.
    if (slotsFor (code) != slots.getNumInUse())
        slots.use (slotsFor (code));

    const auto numGroups = getNumGroups();
    const VtFifoRegions regions { start1, size1, start2, size2 };
    auto chosen = slots.writeHop (fifoBuffers.data(), (size_t) numGroups, regions, fifoSilent);

    // A negative answer names no slot; the last one in use is taken, so the hop still produces a
    // spectrum.
    if (chosen < 0)
        chosen = slots.getNumInUse() - 1;

    // Only the analysis side flips the front bit, so this half stays its own until publish.
    const auto back = 1 - (exchange.load (std::memory_order_acquire) & frontBit);
    const auto windowLength = jmin (currentWindow->size(), size);

    for (int g = 0; g < numGroups; ++g)
    {
        auto& target = work[(size_t) back][(size_t) g];
        const auto& frame = slots.getSlot (chosen)[(size_t) g];
        target.clear();

        for (int c = 0; c < target.getNumChannels(); ++c)
        {
            auto* data = target.getWritePointer (c);
            // Window and transform change the copy; the slot's own samples stay as they are.
            FloatVectorOperations::copy (data, frame.getReadPointer (c), size);
            FloatVectorOperations::multiply (data, currentWindow->getRawDataPointer(), windowLength);
            // True asks for the non-negative frequencies only; getSpectrum reads the first N/2 of
            // them.
            fft.performFrequencyOnlyForwardTransform (data, true);
        }
    }

    publish();
}

void VT_FFT_Stage::publish() noexcept
{
    // From state 0 the word becomes 3 (front 1, new), and after the next frame 2 (front 0, new).
    // If the reader starts between the load and the exchange, the exchange fails and the frame is
    // dropped.
    auto state = exchange.load (std::memory_order_acquire);

    // While the reader copies the front half it keeps it; this frame is dropped
    // and the next one is written into the same back half.
    if ((state & readingBit) == 0)
        exchange.compare_exchange_strong (state, (1 - (state & frontBit)) | newBit, std::memory_order_acq_rel);
}

void VT_FFT_Stage::reset() noexcept
{
    // Only the back half is cleared, as the reader may be copying the front.
    const auto back = 1 - (exchange.load (std::memory_order_acquire) & frontBit);

    for (auto& b : work[(size_t) back])
        b.clear();

    slots.clear();
    // The front and reading bits are kept, so a copy in progress ends normally; later calls find
    // nothing new.
    exchange.fetch_and (~newBit, std::memory_order_acq_rel);
}

void VT_FFT_Stage::resetStopped() noexcept
{
    reset();
    for (auto& half : work)
        for (auto& b : half)
            b.clear();
}

bool VT_FFT_Stage::getSpectrum (BufferList& out, int mode)
{
    if (mode < 0 || mode > 4 || channelConfig < 0 || channelConfig > 2)
        return false;

    auto state = exchange.load (std::memory_order_acquire);
    do
    {
        // Claiming the front and clearing the new flag happen in one exchange, so no flip can slip
        // in between. A failed exchange reloads the state and the test runs again.
        if ((state & newBit) == 0)
            return false;
    } while (! exchange.compare_exchange_weak (state, (state & frontBit) | readingBit, std::memory_order_acq_rel));

    // The state still holds the value from before the claim, with the same front bit: 3 became 5,
    // and both name half 1.
    const auto& front = work[(size_t) (state & frontBit)];
    const auto bins = size / 2;

    for (size_t g = 0; g < front.size() && g < out.size(); ++g)
    {
        auto& dest = out[g];
        const auto n = jmin (bins, dest.getNumSamples());
        if (dest.getNumChannels() < 1 || n <= 0)
            continue;

        auto* y = dest.getWritePointer (0);
        const auto* l = front[g].getReadPointer (0);
        // A mono group has no second channel, so right points at channel 0 as well.
        const auto* r = front[g].getReadPointer (front[g].getNumChannels() > 1 ? 1 : 0);

        if (! isStereo ((int) g))
        {
            // A mono group has no side signal, so mode 4 gives zeros and the other modes give its
            // one channel.
            if (mode == 4)
                FloatVectorOperations::clear (y, n);
            else
                FloatVectorOperations::copy (y, l, n);
            continue;
        }

        switch (mode)
        {
            case 0: FloatVectorOperations::max (y, l, r, n); break;
            case 1: FloatVectorOperations::copy (y, l, n); break;
            case 2: FloatVectorOperations::copy (y, r, n); break;
            // Mid and side are taken from magnitudes, not from samples: left 0.2 and right 0.8
            // give mid 0.5 and side -0.3.
            case 3:
                for (int i = 0; i < n; ++i) y[i] = (l[i] + r[i]) * 0.5f;
                break;
            default:
                for (int i = 0; i < n; ++i) y[i] = (l[i] - r[i]) * 0.5f;
                break;
        }
    }

    // Released after the last read of the front, because publish may flip the halves from here on.
    exchange.fetch_and (~readingBit, std::memory_order_acq_rel);
    return true;
}

} // namespace juce
