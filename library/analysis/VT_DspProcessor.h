#pragma once

#include "library/analysis/VtFifoRegions.h"

#include <atomic>

namespace juce
{

class VT_MeterView;

/** A meter processor: the audio thread pushes blocks into a lock-free FIFO and
    the display thread turns them, one hop per process call, into a result of
    fixed length in outputBuffer.

    One writer (prepare, then push and pushChannel on the audio thread) and one
    reader (process, processChannel) per processor; prepare must not run while
    the reader is inside process.
*/
class VT_DspProcessor
{
public:
    virtual ~VT_DspProcessor() = default;

    /** Sizes everything for the stream and restarts from silence. A rate that
        is not finite, or gives a hop shorter than one sample, changes nothing.
        An attached view is prepared on the message thread. */
    virtual void prepare (double sampleRate, int maxBlockSize, int numChannels) = 0;
    virtual void pushChannel (const AudioBuffer<float>& block, int& channel) noexcept;
    virtual void push (const AudioBuffer<float>& block) noexcept = 0;
    virtual bool processChannel (int& channel) noexcept;
    /** Consumes one hop and returns true when one is ready; else changes nothing. */
    virtual bool process() noexcept = 0;

    /** The latest result; valid until the next process or prepare. */
    const AudioBuffer<float>& getOutputBuffer() const noexcept { return *result; }
    int getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    int getHopSize() const noexcept { return hopSize; }
    int getFifoCapacity() const noexcept { return fifoBuffer.getNumSamples(); }

    VT_MeterView* getView() const noexcept { return view; }
    /** Called by VT_MeterView when it takes or drops this processor. */
    void setView (VT_MeterView* newView) noexcept { view = newView; }

    /** x rounded to the nearest integer, an exact half to the even neighbour;
        0 where an int cannot hold it (not finite, or out of range). */
    static int roundHalfEven (double x) noexcept;
    /** The hop every meter uses: one display frame at 60 Hz. */
    static int frameHop (double sampleRate) noexcept;

protected:
    /** Stores the stream's figures, or returns false (changing nothing) for a
        rate that cannot be metered with the given hop. */
    bool acceptStream (double rate, int maxBlock, int channels, int hop) noexcept;
    /** Tells the attached view, on the message thread, about a new stream. */
    void prepareView (double rate, int maxBlock, int channels);
    /** Sizes storage for capacity samples, resets the FIFO and clears both. */
    void resetFifo (AbstractFifo& fifo, AudioBuffer<float>& storage, std::atomic<bool>& silent, int capacity);
    /** Resizes a result buffer and flags it clear. */
    void resetResult (AudioBuffer<float>& buffer, int length);
    /** The FIFO write of every non-peak meter: the part that does not fit is dropped. */
    void writeToFifo (AbstractFifo& fifo, const AudioBuffer<float>& block) noexcept;

    VT_MeterView* view = nullptr;
    AudioBuffer<float> fifoBuffer;
    AudioBuffer<float> outputBuffer;
    int sampleRate = 0;
    int numChannels = 0;
    int maxBlockSize = 0;
    int hopSize = 0;
    std::atomic<bool> fifoSilent { true };
    const AudioBuffer<float>* result = &outputBuffer;
};

} // namespace juce
