/*
 * Keeps the latest stretch of audio in a ring of twice its length, so that it can be handed out
 * without reassembly. writeHop stores a hop and advances the position; newest then returns either
 * a view starting there or a cleared buffer. prepare must come first, and a hop's regions must add
 * up to the hop size.
 */
#include "library/analysis/VtMeterHistory.h"

namespace juce
{

void VtMeterHistory::prepare (int numChannels, int newLength, int newHop)
{
    jassert (newHop > 0 && newLength % newHop == 0);
    length = newLength;
    hop = newHop;
    hopsPerLength = newLength / newHop;
    position = 0;
    // Starts as if a full length of silence had passed, so newest returns the cleared buffer until
    // sound arrives.
    hopsSinceSound = hopsPerLength;
    ringSilent = true;

    ring.setSize (numChannels, 2 * newLength, false, false, true);
    ring.clear();
    silence.setSize (numChannels, newLength, false, false, true);
    silence.clear();
    channelPointers.assign ((size_t) numChannels, nullptr);
}

void VtMeterHistory::writeRegion (int channel, int at, const float* source, int num) noexcept
{
    if (num <= 0)
        return;

    // With length 1024 and hop 256, a hop at 256 also lands at 1280. The position becomes 512, and
    // the view 512 to 1535 ends with that hop.
    for (auto offset : { at, at + length })
    {
        auto* dest = ring.getWritePointer (channel, offset);

        if (source != nullptr)
            FloatVectorOperations::copy (dest, source, num);
        else
            FloatVectorOperations::clear (dest, num);
    }
}

void VtMeterHistory::writeHop (const AudioBuffer<float>& storage, bool storageSilent, const VtFifoRegions& r) noexcept
{
    if (length < 1)
        return;

    hopsSinceSound = storageSilent ? jmin (hopsSinceSound + 1, hopsPerLength) : 0;

    // Once sound has entered the ring, silent hops must be written too, or old samples would
    // reappear in the view.
    if (! (storageSilent && ringSilent))
    {
        ringSilent = ringSilent && storageSilent;

        for (int ch = 0; ch < ring.getNumChannels(); ++ch)
        {
            writeRegion (ch, position, storageSilent ? nullptr : storage.getReadPointer (ch, r.start1), r.size1);
            writeRegion (ch, position + r.size1, storageSilent ? nullptr : storage.getReadPointer (ch, r.start2), r.size2);
        }
    }

    position = (position + hop) % length;
}

const AudioBuffer<float>& VtMeterHistory::newest() noexcept
{
    if (hopsSinceSound >= hopsPerLength || length < 1 || channelPointers.empty())
        return silence;

    for (size_t ch = 0; ch < channelPointers.size(); ++ch)
        channelPointers[ch] = ring.getWritePointer ((int) ch, position);

    view.setDataToReferTo (channelPointers.data(), (int) channelPointers.size(), length);
    return view;
}

} // namespace juce
