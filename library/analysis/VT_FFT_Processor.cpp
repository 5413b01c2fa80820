/*
 * Moves audio from the pushing thread to a background thread and turns it into spectra there.
 * pushAudio copies blocks into ring buffers whose positions an AbstractFifo keeps; run calls
 * analysisStep, which takes one hop at a time and hands it to the stage of the selected size.
 * Stages are built by the selecting thread and published through atomic pointers, so size, overlap
 * and window can change while analysis runs. A stage must exist before its index is stored, and
 * its slots before the overlap code is.
 */
#include "library/analysis/VT_FFT_Processor.h"

namespace juce
{

namespace
{
// Holds a whole frame of the largest size plus a block, so overlap 1 at
// 65536 points can gather its hop.
int fifoSizeFor (int maxBlockSize) { return 2 * 65536 + jmax (1, maxBlockSize); }
}

// Indices outside 0..13 fall back to 8, the 2048 point stage, so the result can index the stage
// arrays directly.
int VT_FFT_Processor::stageIndexFor (int index) noexcept
{
    return isPositiveAndBelow (index, numStages) ? index : 8;
}

int VT_FFT_Processor::fftSizeForOrder (int index) noexcept
{
    // Index 0 gives 8 points, 8 gives 8 << 8 = 2048 and 13 gives 65536.
    return 8 << stageIndexFor (index);
}

VT_FFT_Processor::VT_FFT_Processor (int numGroups, int config, double rate, int maxBlockSize)
    : Thread ("VT FFT Processor thread"),
      sampleRate (rate),
      channelConfig (jlimit (0, 2, config)),
      fifo (fifoSizeFor (maxBlockSize))
{
    numGroups = jmax (1, numGroups);
    fifoSilent.reset (new std::atomic<bool>[(size_t) numGroups]);

    for (int g = 0; g < numGroups; ++g)
    {
        // The same rule as VT_FFT_Stage::isStereo, which decides how the channels are read back;
        // the two must change together.
        const bool stereo = channelConfig == 2 || (channelConfig == 1 && g > 0);
        fifoBuffers.emplace_back (stereo ? 2 : 1, fifo.getTotalSize());
        fifoBuffers.back().clear();
        fifoSilent[(size_t) g] = true;
    }

    // getCurrentStage dereferences without a null check, so the default size needs its stage from
    // the start.
    buildStage (stageIndexFor (fftSizeIndex.load()));
}

void VT_FFT_Processor::buildStage (int index)
{
    auto& stage = stages[(size_t) index];

    // A built stage is never replaced before destruction, so pointers other threads have loaded
    // stay valid.
    if (stage != nullptr)
        return;

    // The transform order is the index plus 3: index 8 gives order 11, and 2^11 = 2048 points.
    stage = std::make_unique<VT_FFT_Stage> (index + 3, overlapCode, fifoBuffers, fifoSilent.get(), channelConfig);
    // Pairs with the acquire load in getStage: a thread that sees the pointer also sees the
    // finished stage.
    builtStages[(size_t) index].store (stage.get(), std::memory_order_release);
}

void VT_FFT_Processor::setFftSizeIndex (int index)
{
    // Built before the index is published, so a reader of the index finds its stage.
    buildStage (stageIndexFor (index));
    fftSizeIndex.store (index);
}

VT_FFT_Processor::~VT_FFT_Processor()
{
    // The timer goes first because its callback could start the thread again; the thread must then
    // have ended before the stages it uses are freed.
    stopTimer();
    stopAnalysisThread();

    for (int i = numStages; --i >= 0;)
    {
        builtStages[(size_t) i].store (nullptr);
        stages[(size_t) i].reset();
    }
}

void VT_FFT_Processor::stopAnalysisThread()
{
    // The exit flag is set before the signal, so a thread woken from its wait finds it; -1 waits
    // without a time limit for run to return.
    signalThreadShouldExit();
    dataReady.signal();
    stopThread (-1);
}

//==============================================================================
void VT_FFT_Processor::pushAudio (const BufferList& groups, int numSamples) noexcept
{
    int start1, size1, start2, size2;
    // A block may be split at the end of the ring: with 139264 positions, 512 samples written from
    // 139000 become 264 there and 248 from position 0. If too little room is left, the two sizes
    // add up to less than numSamples.
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    if (size1 + size2 <= 0)
        return;

    for (size_t g = 0; g < fifoBuffers.size(); ++g)
    {
        auto& dest = fifoBuffers[g];

        for (int c = 0; c < dest.getNumChannels(); ++c)
        {
            auto* d = dest.getWritePointer (c);
            // A source too short for the whole copy counts as missing, so its channel gets silence
            // rather than part of a block.
            const bool has = g < groups.size() && c < groups[g].getNumChannels() && groups[g].getNumSamples() >= size1 + size2;
            const auto* s = has ? groups[g].getReadPointer (c) : nullptr;

            if (s != nullptr)
            {
                FloatVectorOperations::copy (d + start1, s, size1);
                FloatVectorOperations::copy (d + start2, s + size1, size2);
            }
            else
            {
                FloatVectorOperations::clear (d + start1, size1);
                FloatVectorOperations::clear (d + start2, size2);
            }
        }

        fifoSilent[g].store (false, std::memory_order_release);
    }

    // Called after all groups are copied, since this makes the samples visible to the analysis
    // thread.
    fifo.finishedWrite (size1 + size2);
}

//==============================================================================
void VT_FFT_Processor::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    arm (1000);
}

void VT_FFT_Processor::timerCallback()
{
    // Wish and thread state are compared only now, so switching off and on again before the tick
    // leaves a running thread alone.
    disarm();

    if (active.load() && ! isThreadRunning())
        startThread (Thread::Priority::normal);
    else if (! active.load() && isThreadRunning())
        stopAnalysisThread();
}

void VT_FFT_Processor::setOverlapCode (int code)
{
    const auto bounded = code >= 16 ? 16 : code >= 8 ? 8
                                       : code >= 4   ? 4
                                       : code >= 2   ? 2
                                                     : 1;

    // Every built stage gets its slots before any thread reads the new code.
    for (auto& stage : stages)
        if (stage != nullptr)
            stage->ensureSlots (bounded);

    // Stages built later read this code in their constructor and make their slots there.
    overlapCode.store (bounded);
}

void VT_FFT_Processor::setWindowIndex (int index) noexcept
{
    windowIndex.store (jlimit (0, VT_FFT_Stage::numWindows - 1, index));
}

bool VT_FFT_Processor::getSpectrum (BufferList& out, int displayMode)
{
    if (! isThreadRunning())
        return false;

    return getCurrentStage().getSpectrum (out, displayMode);
}

void VT_FFT_Processor::resetAll()
{
    // While the thread runs, the slots and the FIFO's read side belong to it, so only a request is
    // left here.
    if (isThreadRunning())
        resetRequested = true;
    else
        resetNow (true);
}

void VT_FFT_Processor::resetNow (bool threadStopped) noexcept
{
    for (int i = numStages; --i >= 0;)
    {
        if (auto* stage = getStage (i))
        {
            if (threadStopped)
                stage->resetStopped();
            else
                stage->reset();
        }
    }

    // Dropping what waits is the reader's move; the producer's samples stay its own.
    fifo.finishedRead (fifo.getNumReady());
}

//==============================================================================
bool VT_FFT_Processor::analysisStep() noexcept
{
    // Taking and clearing the request in one step keeps one that arrives during the reset for the
    // next turn.
    if (resetRequested.exchange (false))
        resetNow (false);

    auto& stage = getCurrentStage();
    const auto code = overlapCode.load(); // read once: the hop and the routine must agree
    // At 2048 points and code 4 a hop is 2048 / 4 = 512 samples; fewer than that stay in the FIFO
    // until more arrive.
    const auto hop = stage.getHopFor (code);
    const auto ready = fifo.getNumReady();

    if (ready < hop)
        return false;

    stage.selectWindow (windowIndex.load());

    int start1, size1, start2, size2;
    fifo.prepareToRead (jmin (ready, hop), start1, size1, start2, size2);

    // Small sizes cap the overlap: 8 points with code 16 has a hop of 1 sample and takes the
    // routine for 8.
    switch (jmin (code, stage.getFftSize()))
    {
        case 16: stage.processOverlap16 (start1, size1, start2, size2); break;
        case 8: stage.processOverlap8 (start1, size1, start2, size2); break;
        case 4: stage.processOverlap4 (start1, size1, start2, size2); break;
        case 2: stage.processOverlap2 (start1, size1, start2, size2); break;
        default: stage.processOverlap1 (start1, size1, start2, size2); break;
    }

    // The producer may overwrite these samples from here on, so the stage must be done with them.
    fifo.finishedRead (size1 + size2);
    return true;
}

void VT_FFT_Processor::run()
{
    // A backlog is worked off without pauses. The wait comes only when less than a hop is ready,
    // and since pushAudio does not signal, it normally lasts the full 10 ms.
    while (! threadShouldExit())
        if (! analysisStep())
            dataReady.wait (10);
}

} // namespace juce
