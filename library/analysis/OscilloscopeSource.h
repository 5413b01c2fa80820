#pragma once

#include "library/analysis/VtFifoRegions.h"

#include <atomic>

namespace juce
{

class VT_OscVisualisation;

/** The audio side of the oscilloscope: a lock-free FIFO of channel 0 that the
    audio thread fills while a view shows it and the view drains one block per
    frame. */
struct OscilloscopeSource
{
    /** blockSize: samples per displayed block; one of 50 or fewer would leave
        some of the 100 points without a sample, so it is refused (512 is used). */
    OscilloscopeSource (int samplesPerBlock, int fifoCapacity);

    /** Appends channel 0 of the block while a view accepts data; lock-free. */
    void push (const AudioBuffer<float>& block) noexcept;

    static constexpr int defaultBlockSize = 512;
    static bool isUsableBlockSize (int samples) noexcept { return samples > 50; }

    VT_OscVisualisation* view = nullptr;
    std::atomic<bool> acceptingData { false };
    std::atomic<bool> displayActive { false };
    AbstractFifo fifo;
    AudioBuffer<float> fifoBuffer;
    std::atomic<bool> fifoSilent { true };
    const int blockSize;
};

} // namespace juce
