#pragma once

#include "library/analysis/VtFifoRegions.h"

namespace juce
{

/** A worker that hands fixed-size blocks of pushed audio to a subclass.

    The audio thread writes with push (lock-free, never signals); the thread
    looks for a full block at least every 10 ms, or at once after wake().
    Each subclass must call stopMetersThread() first thing in its own
    destructor, so processBlock never runs on a half-destroyed object.
*/
class VT_MetersThread : public Thread
{
public:
    VT_MetersThread (int numChannels, int blockSize, int fifoCapacity);
    ~VT_MetersThread() override;

    void run() override;
    virtual void processBlock (AudioBuffer<float>& block) = 0;

    /** Appends the block's samples; what does not fit is dropped. */
    void push (const AudioBuffer<float>& block) noexcept;
    /** Looks for a block at once (not from the audio thread: it may lock). */
    void wake() { dataReady.signal(); }

    /** Runs every block that is ready, on the calling thread; returns how many. */
    int processReadyBlocks();

protected:
    /** Signals the exit, wakes the thread and waits for it with no time limit. */
    void stopMetersThread();

private:
    AbstractFifo fifo;
    AudioBuffer<float> fifoBuffer;
    AudioBuffer<float> blockBuffer;
    WaitableEvent dataReady;
    std::atomic<bool> fifoSilent { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_MetersThread)
};

} // namespace juce
