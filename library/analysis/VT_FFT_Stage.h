#pragma once

#include <JuceHeader.h>
#include "library/analysis/VtFftFrameSlots.h"
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace juce
{

/** One FFT size of the older analysis engine: its transform, eight window
    tables, the overlapping frame slots and the spectra of the last frame.

    Slots are built on the thread that selects the overlap (ensureSlots), never
    by the analysis thread: a stage holds only the slots of the largest overlap
    used with it, and the analysis thread uses only slots already built.

    The analysis thread fills the slots from the engine's FIFO and transforms
    one frame per channel group per hop into the back half of a pair of work
    buffers; a finished pair is handed over by swapping halves under one atomic
    word, and only while the reader is not copying. The reader (getSpectrum)
    therefore never copies a buffer that is being written, and a frame finished
    during a copy is dropped, not torn.
*/
class VT_FFT_Stage
{
public:
    using BufferList = std::vector<AudioBuffer<float>>;

    static constexpr int numWindows = (int) dsp::WindowingFunction<float>::numWindowingMethods;
    static constexpr int maxSlots = 16;

    /** channelConfig: 0 every group mono, 1 group 0 mono and the others stereo,
        2 every group stereo. fifoBuffers and the flags outlive the stage. */
    VT_FFT_Stage (int fftOrder, const std::atomic<int>& overlapCode, const BufferList& fifoBuffers,
                  const std::atomic<bool>* fifoSilent, int channelConfig);

    //==============================================================================
    // Analysis thread. Each consumes one hop of FIFO samples (two regions).
    void processOverlap1 (int start1, int size1, int start2, int size2) noexcept { processOverlap (1, start1, size1, start2, size2); }
    void processOverlap2 (int start1, int size1, int start2, int size2) noexcept { processOverlap (2, start1, size1, start2, size2); }
    void processOverlap4 (int start1, int size1, int start2, int size2) noexcept { processOverlap (4, start1, size1, start2, size2); }
    void processOverlap8 (int start1, int size1, int start2, int size2) noexcept { processOverlap (8, start1, size1, start2, size2); }
    void processOverlap16 (int start1, int size1, int start2, int size2) noexcept { processOverlap (16, start1, size1, start2, size2); }

    /** Samples consumed per step at an overlap code, and at the engine's current one. */
    int getHopFor (int code) const noexcept { return size / slotsFor (code); }

    /** Builds the slots an overlap code needs; call before the code is used. The
        thread that selects sizes and overlaps, never the analysis thread. */
    void ensureSlots (int code);
    int getNumSlotsBuilt() const noexcept { return slots.getNumBuilt(); }
    int getHop() const noexcept { return getHopFor (overlapCode.load()); }

    /** Clears the slots and the buffers being written, and withdraws the last
        unread spectra. Analysis thread, or any thread while it is stopped. */
    void reset() noexcept;

    /** Also clears the published spectra: only while no thread analyses. */
    void resetStopped() noexcept;

    void selectWindow (int index) noexcept;

    //==============================================================================
    /** Reader: writes the newest spectra (N/2 magnitudes, or fewer if out is
        shorter) into channel 0 of out[g] by display mode 0..4: peak of channels,
        left, right, mid, side. False when nothing new was analysed since the last
        call, or for an unknown mode; out is then untouched. */
    bool getSpectrum (BufferList& out, int displayMode);

    int getFftSize() const noexcept { return size; }
    int getNumGroups() const noexcept { return (int) work[0].size(); }
    int getSlotWritePosition (int slot) const noexcept { return slots.getWritePosition (slot); }
    const Array<float>& getWindow (int index) const { return windows[(size_t) jlimit (0, numWindows - 1, index)]; }

private:
    enum : int
    {
        frontBit = 1,
        newBit = 2,
        readingBit = 4
    };

    void processOverlap (int code, int start1, int size1, int start2, int size2) noexcept;
    void publish() noexcept;
    int slotsFor (int code) const noexcept; // also bounded by the slots built
    bool isStereo (int group) const noexcept;

    const int size;
    dsp::FFT fft;
    std::array<Array<float>, numWindows> windows;
    const Array<float>* currentWindow = &windows[0];
    const std::atomic<int>& overlapCode;
    const int channelConfig;
    const BufferList& fifoBuffers;
    const std::atomic<bool>* fifoSilent;

    VtFftFrameSlots slots;

    std::array<BufferList, 2> work;
    std::atomic<int> exchange { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_FFT_Stage)
};

} // namespace juce
