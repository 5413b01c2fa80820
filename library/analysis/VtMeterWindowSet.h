#pragma once

#include "library/analysis/VtFifoRegions.h"

#include <vector>

namespace juce
{

/** Overlapping windows, each a whole number of hops long and started one hop
    after the previous one, so that exactly one of them completes per hop and the
    completed one holds the newest windowLength samples in time order (windows
    not yet filled contribute zeros). Used on the consuming thread only. */
class VtMeterWindowSet
{
public:
    /** windowLength must be a positive multiple of hopSize. */
    void prepare (int numChannels, int windowLength, int hopSize);

    /** Writes one hop (the FIFO's read regions of storage) into every window
        and returns the window that the hop completed. */
    const AudioBuffer<float>& writeHop (const AudioBuffer<float>& storage, bool storageSilent,
                                        const VtFifoRegions& hop) noexcept;

    /** Makes dest (at least as long as a window) a copy of window, touching
        no sample when both are silent. */
    static void copyWindow (AudioBuffer<float>& dest, const AudioBuffer<float>& window) noexcept;

    int getNumWindows() const noexcept   { return (int) windows.size(); }
    int getWindowLength() const noexcept { return windowLength; }

private:
    std::vector<AudioBuffer<float>> windows;
    std::vector<int> windowPositions;
    int windowLength = 0;
    int hopSize = 0;
    int numChannels = 0;
};

} // namespace juce
