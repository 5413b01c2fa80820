/*
 * Collects pushed audio in a lock-free FIFO and cuts it into overlapping frames for a reader.
 * pushAudio fills the FIFO, the analysis thread moves one hop at a time into the frame slots, and
 * a frame that has been asked for is copied to frameCopy, which frameRequested passes back and
 * forth between thread and reader. Setters only store a value and raise a flag. timerCallback
 * applies the changes once the producer, reader and thread have latched their acknowledgements,
 * then clears these to let everyone continue.
 */
#include "library/analysis/VtFftCorrelationProcessor.h"
#include "library/analysis/VtFftFrameHelpers.h"

namespace juce
{

VtFftCorrelationProcessor::VtFftCorrelationProcessor (int channels, int blockSize)
    : Thread ("VT FFT Correlation thread"),
      numChannels (jmax (1, channels)),
      maxBlockSize (jmax (1, blockSize))
{
    // The size goes first because the overlap and the window both take their length from
    // frameCopy. Direct calls need no handshake here, as no thread has been started yet.
    applyFftSize();
    applyOverlap();
    applyWindow();
}

VtFftCorrelationProcessor::~VtFftCorrelationProcessor()
{
    // The timer stops first so that no callback can apply settings or start the thread again
    // during the teardown.
    stopTimer();
    audioAck = readerAck = threadAck = true;
    stopAnalysisThread();
}

// The exit flag is raised before the events, so a loop woken from either wait sees it and leaves.
// The timeout of -1 waits as long as the thread needs instead of killing it.
void VtFftCorrelationProcessor::stopAnalysisThread()
{
    signalThreadShouldExit();
    resume.signal();
    dataReady.signal();
    stopThread (-1);
}

//==============================================================================
void VtFftCorrelationProcessor::requestReconfiguration()
{
    reconfigRequested = true;
    arm (settingsIntervalMs);
}

bool VtFftCorrelationProcessor::setFftSize (int size)
{
    if (size < minFftSize || size > maxFftSize || ! isPowerOfTwo (size))
        return false;

    // The value is stored before its flag, so a timer callback that takes the flag also reads the
    // new value.
    fftSize = size;
    fftSizeChanged = true;
    requestReconfiguration();
    return true;
}

bool VtFftCorrelationProcessor::setOverlap (int numFrames)
{
    // K = 0 divides by zero; K > N leaves a hop of 0 and the loop never advances.
    if (numFrames < 1 || numFrames > fftSize.load())
        return false;

    overlap = numFrames;
    overlapChanged = true;
    requestReconfiguration();
    return true;
}

bool VtFftCorrelationProcessor::setWindowType (int type)
{
    if (! isPositiveAndBelow (type, (int) dsp::WindowingFunction<float>::numWindowingMethods))
        return false;

    windowType = type;
    windowChanged = true;
    requestReconfiguration();
    return true;
}

void VtFftCorrelationProcessor::setActive (bool shouldBeActive)
{
    // A producer or reader that stopped calling would otherwise hold the switch
    // forever; a running thread always answers within one wait.
    audioAck = true;
    readerAck = true;
    if (! analysisThreadRunning())
        threadAck = true;

    active = shouldBeActive;
    activeChanged = true;
    requestReconfiguration();
}

//==============================================================================
void VtFftCorrelationProcessor::timerCallback()
{
    // A thread that is not running cannot acknowledge, so it counts as paused; otherwise the first
    // activation would never be applied.
    const bool threadPaused = threadAck.load() || ! analysisThreadRunning();

    if (! (audioAck.load() && readerAck.load() && threadPaused) || pushInProgress.load())
        return;

    // Reached only when everyone is paused; the early return above leaves the timer armed for
    // another try.
    disarm();

    // Each flag is taken before its value is read, so a setter running meanwhile raises it again
    // for the check at the end. A new size forces the overlap and window steps too, since slots,
    // hop and table depend on it.
    if (fftSizeChanged.exchange (false))
    {
        applyFftSize();
        overlapChanged = true;
        windowChanged = true;
    }

    if (overlapChanged.exchange (false))
        applyOverlap();

    if (windowChanged.exchange (false))
        applyWindow();

    if (activeChanged.exchange (false))
    {
        if (active.load())
        {
            if (! isThreadRunning())
                startThread (Thread::Priority::normal);
        }
        else
        {
            threadAck = true;
            stopAnalysisThread();
        }
    }

    // The request is dropped before the acknowledgements. In the other order a party could still
    // see the request, latch its acknowledgement again and stay paused with nothing left to clear
    // it.
    reconfigRequested = false;
    audioAck = readerAck = threadAck = false;
    resume.signal();

    // A setter that ran on another thread during the application is not lost.
    if (fftSizeChanged.load() || overlapChanged.load() || windowChanged.load() || activeChanged.load())
        requestReconfiguration();
}

void VtFftCorrelationProcessor::applyFftSize()
{
    const auto n = fftSize.load();
    fft = std::make_unique<dsp::FFT> (roundToInt (std::log2 ((double) n)));
    frameCopy.setSize (numChannels, n);
    halfA.setSize (numChannels, 2 * n);
    halfB.setSize (numChannels, 2 * n);
    frameCopy.clear();
    halfA.clear();
    halfB.clear();
}

void VtFftCorrelationProcessor::applyOverlap()
{
    // Uses the applied size, not the pending one, so applyFftSize has to run first when both
    // change.
    const auto n = frameCopy.getNumSamples();
    const auto k = jlimit (1, n, overlap.load()); // a later smaller size must not leave hop 0

    frameSlots.configure (k, { numChannels }, n);
    frameSlots.build (k);
    frameSlots.use (k);

    // Room for two hops or two blocks, whichever is larger. With the defaults the hop is 2048 / 2
    // = 1024 and the block 4096, giving 8192; AbstractFifo keeps one place free, so 8191 samples
    // fit.
    const auto capacity = 2 * jmax (frameSlots.getHop(), maxBlockSize);
    fifo = std::make_unique<AbstractFifo> (capacity);
    fifoBuffer.setSize (numChannels, capacity);
    resetBuffers();
}

void VtFftCorrelationProcessor::applyWindow()
{
    const auto n = frameCopy.getNumSamples();
    window.resize (n);
    fillWindowSummingToSize (window.getRawDataPointer(), n, windowType.load());
}

void VtFftCorrelationProcessor::resetBuffers() noexcept
{
    if (fifo != nullptr)
        fifo->reset();

    fifoBuffer.clear();
    fifoSilent = true;
    frameSlots.reset();
    frameCopy.clear();
}

//==============================================================================
void VtFftCorrelationProcessor::pushAudio (const AudioBuffer<float>& block, int numSamples) noexcept
{
    // Raised before the acknowledgement test: the timer never applies settings
    // while a push that missed the request is still copying.
    pushInProgress = true;

    if (reconfigRequested.load())
        audioAck = true;

    if (! audioAck.load() && numSamples > 0)
    {
        // The FIFO may grant less than was asked for, in one or two regions when the write wraps
        // round its end; the rest of the block is lost.
        int start1, size1, start2, size2;
        fifo->prepareToWrite (jmin (numSamples, block.getNumSamples()), start1, size1, start2, size2);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = fifoBuffer.getWritePointer (c);
            if (c < block.getNumChannels())
            {
                FloatVectorOperations::copy (d + start1, block.getReadPointer (c), size1);
                FloatVectorOperations::copy (d + start2, block.getReadPointer (c, size1), size2);
            }
            else
            {
                // Channels missing from the block are written as zeros, or old FIFO samples would
                // be read again as new audio.
                FloatVectorOperations::clear (d + start1, size1);
                FloatVectorOperations::clear (d + start2, size2);
            }
        }

        if (size1 + size2 > 0)
        {
            // Cleared before finishedWrite publishes the samples, so the thread cannot count them
            // as ready while still taking the FIFO for silent.
            fifoSilent.store (false, std::memory_order_release);
            fifo->finishedWrite (size1 + size2);
        }
    }

    pushInProgress = false;
}

bool VtFftCorrelationProcessor::requestFrame() noexcept
{
    if (reconfigRequested.load())
        readerAck = true;

    if (readerAck.load())
        return false;

    // From here until the flag falls again, frameCopy belongs to the analysis thread.
    frameRequested.store (true, std::memory_order_release);
    return true;
}

//==============================================================================
VtFftCorrelationProcessor::StepResult VtFftCorrelationProcessor::analysisStep() noexcept
{
    if (reconfigRequested.load())
        threadAck = true;

    if (threadAck.load())
        return StepResult::paused;

    const auto hop = frameSlots.getHop();
    const auto ready = fifo->getNumReady();
    // Only whole hops are consumed, which keeps the slot positions on multiples of the hop.
    if (ready < hop)
        return StepResult::waitingForData;

    const auto regions = VtFifoRegions::forRead (*fifo, jmin (ready, hop));
    const auto completed = frameSlots.writeHop (&fifoBuffer, 1, regions, &fifoSilent);

    if (frameRequested.load (std::memory_order_acquire))
    {
        // Stays zero when no slot was completed or the completed one is still clear; the request
        // is answered either way.
        frameCopy.clear();

        if (completed >= 0)
        {
            const auto& frame = frameSlots.getSlot (completed)[0];

            if (! frame.hasBeenCleared())
                for (int c = 0; c < numChannels; ++c)
                    frameCopy.copyFrom (c, 0, frame, c, 0, frameCopy.getNumSamples());
        }

        published.store (halfToggle ? &halfA : &halfB, std::memory_order_release);
        halfToggle = ! halfToggle;
        // Released last, so a reader that sees the flag down also sees the finished copy.
        frameRequested.store (false, std::memory_order_release);
    }

    // The FIFO space is returned only after the slots have copied it, because the producer may
    // overwrite it from then on.
    fifo->finishedRead (regions.total());
    return StepResult::processed;
}

void VtFftCorrelationProcessor::run()
{
    while (! threadShouldExit())
    {
        // Both waits are bounded, so a settings request is noticed without a signal. pushAudio
        // does not signal dataReady, so new audio is found by polling every 10 ms; after a
        // processed hop the loop turns at once to work off a backlog.
        switch (analysisStep())
        {
            case StepResult::paused: resume.wait (100); break;
            case StepResult::waitingForData: dataReady.wait (10); break;
            case StepResult::processed: break;
        }
    }
}

} // namespace juce
