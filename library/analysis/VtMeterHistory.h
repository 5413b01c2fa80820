#pragma once

#include "library/analysis/VtFifoRegions.h"

#include <vector>

namespace juce
{

/** The newest `length` samples of a stream, in time order, refreshed one hop
    at a time. The ring is written twice (at a position and one length further
    on), so the newest samples always lie contiguous in it and the result is a
    view into the ring: a hop costs two hop-sized copies, whatever the length.
    While the whole length is silence the result is a buffer flagged clear, and
    silence into a ring that never saw sound writes nothing. Consumer thread only.
*/
class VtMeterHistory
{
public:
    /** length must be a positive multiple of hop. */
    void prepare (int numChannels, int length, int hop);

    /** Appends one hop: the FIFO's read regions of storage. */
    void writeHop (const AudioBuffer<float>& storage, bool storageSilent, const VtFifoRegions& hop) noexcept;

    /** The newest length samples; valid until the next writeHop or prepare. */
    const AudioBuffer<float>& newest() noexcept;

    int getLength() const noexcept { return length; }

private:
    AudioBuffer<float> ring, view, silence;
    std::vector<float*> channelPointers;
    int length = 0, hop = 0, position = 0, hopsSinceSound = 0, hopsPerLength = 0;
    bool ringSilent = true;

    void writeRegion (int channel, int at, const float* source, int num) noexcept;
};

} // namespace juce
