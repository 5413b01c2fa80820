#include "library/analysis/VtFftProcessor.h"

#include <algorithm>
#include <cmath>

namespace juce
{

namespace
{
constexpr int applyTimerMs = 100;
constexpr int resumeWaitMs = 100;
constexpr int dataWaitMs = 10;
constexpr int missesBeforeReset = 11;
constexpr double minMissResetMs = 200.0;

/** The order of a size: its base-2 logarithm, rounded for a size that is not
    a power of two. */
int orderOfSize (int size) noexcept
{
    return roundToInt (std::log2 ((double) jmax (1, size)));
}

int powerOfTwoWithin (int order, int minOrder, int maxOrder) noexcept
{
    return 1 << jlimit (minOrder, maxOrder, order);
}
}

//==============================================================================
VtFftProcessor::VtFftProcessor()
    : Thread ("VT FFT thread")
{
}

VtFftProcessor::~VtFftProcessor()
{
    forceAcknowledgements();
    stopTimer();
    stopAnalysisThread();
}

double VtFftProcessor::now() const
{
    return clock->nowMs();
}

int VtFftProcessor::channelsOfGroup (int g) const noexcept
{
    return isPositiveAndBelow (g, (int) layout.groups.size()) ? layout.groups[(size_t) g].numChannels : 0;
}

std::vector<int> VtFftProcessor::channelsPerGroup() const
{
    std::vector<int> channels;

    for (int g = 0; g < groupCount.load(); ++g)
        channels.push_back (channelsOfGroup (g));

    return channels;
}

VtFftSpectrumModes::Groups VtFftProcessor::groupsForPass() const noexcept
{
    return { groupCount.load(), groupEnabled.data(), &plots };
}

//==============================================================================
int VtFftProcessor::getFftOrder() const noexcept
{
    return orderOfSize (fftSize.get());
}

int VtFftProcessor::getOverlapOrder() const noexcept
{
    return orderOfSize (overlap.get());
}

void VtFftProcessor::setGroupEnabled (int group, bool enabled) noexcept
{
    if (isPositiveAndBelow (group, groupCount.load()))
        groupEnabled[(size_t) group].store (enabled);
}

bool VtFftProcessor::isGroupEnabled (int group) const noexcept
{
    return isPositiveAndBelow (group, groupCount.load()) && groupEnabled[(size_t) group].load();
}

//==============================================================================
void VtFftProcessor::requestReconfiguration()
{
    if (! prepared.load())
        return;

    reconfigurationRequested.store (true);
    arm (applyTimerMs);
}

void VtFftProcessor::forceAcknowledgements() noexcept
{
    threadAck.store (true);
    audioAck.store (true);
    editorAck.store (true);
}

void VtFftProcessor::setActive (bool shouldBeActive)
{
    forceAcknowledgements();
    active.request (shouldBeActive);
    requestReconfiguration();
}

void VtFftProcessor::setProcessingMode (int mode)
{
    processingMode.request (mode);
    requestReconfiguration();
}

void VtFftProcessor::setWindowType (int windowingMethod)
{
    windowType.request (jlimit (0, (int) dsp::WindowingFunction<float>::numWindowingMethods - 1, windowingMethod));
    requestReconfiguration();
}

void VtFftProcessor::setOverlapOrder (int order)
{
    // The applied overlap is limited to N again, so the hop never reaches 0.
    overlap.request (powerOfTwoWithin (order, 0, maxOverlapOrder));
    requestReconfiguration();
}

void VtFftProcessor::setFftOrder (int order)
{
    fftSize.request (powerOfTwoWithin (order, minFftOrder, maxFftOrder));
    requestReconfiguration();
}

//==============================================================================
void VtFftProcessor::prepare (double newSampleRate, const ChannelLayout& newLayout, BufferList& callerBuffers)
{
    VtConfigGuard::Scoped config (configGuard, true);

    parkEveryParty();
    sampleRate.store (newSampleRate);

    const auto newCount = takeLayout (newLayout);

    if (newCount != groupCount.load())
        sizeGroupLists (newCount);

    groupCount.store (newCount);

    for (int g = 0; g < newCount; ++g)
        groupEnabled[(size_t) g].store (layout.groups[(size_t) g].enabled);

    plots.prepare (newSampleRate, fftSize.get(), newCount, channelsOf);
    sizeCallerBuffers (callerBuffers, newCount);
    requestEverySetting (newCount);
}

void VtFftProcessor::parkEveryParty()
{
    // Nothing else may be inside the engine while the lists change: park everybody,
    // let a push under way finish and take the analysis thread out of its loop.
    forceAcknowledgements();

    while (pushInProgress.load())
        Thread::yield();

    stopAnalysisThread();
}

int VtFftProcessor::takeLayout (const ChannelLayout& newLayout)
{
    const auto newCount = jmin ((int) newLayout.groups.size(), maxChannelGroups);
    layout.groups.assign (newLayout.groups.begin(), newLayout.groups.begin() + newCount);

    for (auto& g : layout.groups)
        g.numChannels = jmax (0, g.numChannels);

    layout.maxBlockSize = jlimit (0, maxBlockSizeLimit, newLayout.maxBlockSize);
    return newCount;
}

void VtFftProcessor::sizeGroupLists (int newCount)
{
    const auto n = (size_t) newCount;
    fifoBuffers.resize (n);
    frames.resize (n);
    firstHalf.resize (n);
    secondHalf.resize (n);
    modes.sizeGroupLists (newCount);
}

void VtFftProcessor::sizeCallerBuffers (BufferList& callerBuffers, int newCount) const
{
    callerBuffers.resize ((size_t) newCount);

    for (int g = 0; g < newCount; ++g)
    {
        callerBuffers[(size_t) g].setSize (channelsOfGroup (g), layout.maxBlockSize);
        callerBuffers[(size_t) g].clear();
    }
}

void VtFftProcessor::requestEverySetting (int newCount)
{
    // The sizes as they will be applied, so the getters agree with the engine.
    fftSize.request (powerOfTwoWithin (orderOfSize (fftSize.get()), minFftOrder, maxFftOrder));
    overlap.request (powerOfTwoWithin (orderOfSize (overlap.get()), 0, maxOverlapOrder));
    windowType.markChanged();
    processingMode.markChanged();

    if (newCount > 0)
        prepared.store (true);

    forceAcknowledgements();
    active.markChanged();
    requestReconfiguration();
}

//==============================================================================
void VtFftProcessor::pushAudio (const BufferList& buffers, int numSamples) noexcept
{
    // Raised before the acknowledgement test, so that the timer never applies a
    // reconfiguration while a push that missed the request is still copying.
    pushInProgress.store (true);

    if (reconfigurationRequested.load())
        audioAck.store (true);

    if (audioAck.load() || fifo == nullptr || numSamples <= 0)
    {
        pushInProgress.store (false);
        return;
    }

    const auto numGroups = jmin (groupCount.load(), (int) fifoBuffers.size());
    const auto numGiven = (int) buffers.size();
    const auto isOn = active.get();

    // Read once: a group enabled from the message thread during this call must not
    // be copied with a length worked out without it.
    std::array<bool, maxChannelGroups> enabled {};

    for (int g = 0; g < numGroups; ++g)
        enabled[(size_t) g] = groupEnabled[(size_t) g].load();

    // A host may send more than it announced: never read past the caller's buffers.
    auto n = numSamples;

    for (int g = 0; g < jmin (numGroups, numGiven); ++g)
        if (enabled[(size_t) g] && buffers[(size_t) g].getNumChannels() > 0)
            n = jmin (n, buffers[(size_t) g].getNumSamples());

    int written = 0;

    {
        const auto scope = fifo->write (n); // counted as written when it goes
        written = scope.blockSize1 + scope.blockSize2;

        for (int g = 0; g < numGroups && written > 0; ++g)
        {
            if (! enabled[(size_t) g])
                continue;

            auto& dst = fifoBuffers[(size_t) g];
            const AudioBuffer<float>* src = (isOn && g < numGiven && ! buffers[(size_t) g].hasBeenCleared())
                                                ? &buffers[(size_t) g]
                                                : nullptr;

            for (int c = 0; c < dst.getNumChannels(); ++c)
            {
                if (src != nullptr && c < src->getNumChannels())
                {
                    const auto* s = src->getReadPointer (c);
                    FloatVectorOperations::copy (dst.getWritePointer (c, scope.startIndex1), s, scope.blockSize1);

                    if (scope.blockSize2 > 0)
                        FloatVectorOperations::copy (dst.getWritePointer (c, scope.startIndex2), s + scope.blockSize1, scope.blockSize2);
                }
                else
                {
                    FloatVectorOperations::clear (dst.getWritePointer (c, scope.startIndex1), scope.blockSize1);

                    if (scope.blockSize2 > 0)
                        FloatVectorOperations::clear (dst.getWritePointer (c, scope.startIndex2), scope.blockSize2);
                }
            }
        }
    }

    if (written > 0)
        dataReadyEvent.signal();

    pushInProgress.store (false);
}

//==============================================================================
void VtFftProcessor::timerCallback()
{
    VtConfigGuard::Scoped config (configGuard, false);

    if (! config.entered)
        return; // prepare is running on another thread: try again next tick

    if (! (audioAck.load() && editorAck.load() && threadAck.load()) || pushInProgress.load())
        return;

    disarm();

    // A forced acknowledgement (setActive, prepare) does not mean the analysis
    // thread is idle: it may be inside a pass. Taking it out of its loop is the one
    // proof that nothing it reads is in use; a restart costs far less than the
    // 100 ms tick that brings a change, even a window-only one.
    stopAnalysisThread();

    if (fftSize.takeChange()) applyFftSize();
    if (overlap.takeChange()) applyOverlap();
    if (windowType.takeChange()) modes.setWindow (windowType.get());
    if (processingMode.takeChange()) selectProcessingFunction();
    active.takeChange();

    reconfigurationRequested.store (false);
    audioAck.store (false);
    editorAck.store (false);
    threadAck.store (false);
    resumeEvent.signal();

    startAnalysisThreadIfNeeded();

    // A setter that ran on another thread during the application is not lost.
    if (fftSize.isChanged() || overlap.isChanged() || windowType.isChanged() || processingMode.isChanged() || active.isChanged())
        requestReconfiguration();
}

void VtFftProcessor::startAnalysisThreadIfNeeded()
{
    if (active.get() && chartBuilder.load() != nullptr && ! isThreadRunning())
        startThread();
}

void VtFftProcessor::stopAnalysisThread()
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();
    resumeEvent.signal();
    dataReadyEvent.wake();
    stopThread (-1);
}

void VtFftProcessor::applyFftSize()
{
    const auto order = jlimit (minFftOrder, maxFftOrder, orderOfSize (fftSize.get()));
    appliedFftSize = 1 << order;
    const auto n = appliedFftSize;

    modes.setSize (n);

    for (size_t g = 0; g < frames.size(); ++g)
    {
        const auto channels = channelsOfGroup ((int) g);
        frames[g].setSize (channels, n);
        frames[g].clear();
        firstHalf[g].setSize (channels, 2 * n);
        firstHalf[g].clear();
        secondHalf[g].setSize (channels, 2 * n);
        secondHalf[g].clear();
    }

    if (appliedMode == stereoStatistics)
        modes.sizeStatistics (groupCount.load());

    plots.requestUpdates();
    clearOutputsImpl();

    overlap.markChanged();
    windowType.markChanged();
}

void VtFftProcessor::applyOverlap()
{
    const auto n = appliedFftSize;
    const auto numSlots = jlimit (1, n, overlap.get());
    const auto numGroups = groupCount.load();

    assembledFrames = &frames;

    frameSlots.configure (numSlots, channelsPerGroup(), n);
    frameSlots.build (numSlots);
    frameSlots.use (numSlots);

    hop = n / numSlots;

    const auto capacity = 2 * jmax (hop, layout.maxBlockSize);
    fifo = std::make_unique<AbstractFifo> (capacity);
    fifoBuffers.resize ((size_t) numGroups);

    for (int g = 0; g < numGroups; ++g)
    {
        fifoBuffers[(size_t) g].setSize (channelsOfGroup (g), capacity);
        fifoBuffers[(size_t) g].clear();
    }

    resetFifoNow();
    clearOutputsImpl();

    if (auto* builder = chartBuilder.load())
    {
        builder->prepare (roundToInt (sampleRate.load()), n, numGroups);

        for (int g = 0; g < numGroups; ++g)
            builder->setGroupVisible (g, isGroupEnabled (g));
    }
}

void VtFftProcessor::selectProcessingFunction()
{
    const auto mode = processingMode.get();
    const auto numGroups = groupCount.load();

    // Stereo statistics need two channels in every group.
    bool allGroupsStereo = numGroups > 0;

    for (int g = 0; g < numGroups; ++g)
        allGroupsStereo = allGroupsStereo && channelsOfGroup (g) == 2;

    if (! isPositiveAndBelow (mode, (int) numProcessingModes))
    {
        if (numGroups == 0)
            pass = Pass::none;

        return;
    }

    const auto previousMode = appliedMode;
    appliedMode = mode;

    if (numGroups == 0)
        pass = Pass::none;
    else if (mode == stereoStatistics)
        pass = allGroupsStereo ? Pass::statistics : Pass::none;
    else
        pass = Pass::spectra;

    if (mode == stereoStatistics)
        modes.sizeStatistics (numGroups);

    // Other modes toggled the write side without publishing statistics, so it may
    // point at the set the chart builder is reading: write the other one.
    if (mode == stereoStatistics && previousMode != stereoStatistics)
        if (const auto published = modes.getPublishedSet(); published >= 0)
            writeFirstHalf = published == 1;

    // Statistics publications toggle the write side without moving the editor's
    // half; the next spectrum must not be written into the half on display.
    if (previousMode == stereoStatistics && mode != stereoStatistics)
    {
        writeFirstHalf = currentFrame == &secondHalf;
        frameRequested.store (true);
    }

    // The halves hold pixel rows in one mode family and zeros in the other.
    if ((previousMode == stereoStatistics) != (mode == stereoStatistics))
        clearOutputsImpl();
}

//==============================================================================
void VtFftProcessor::resetFifo()
{
    VtConfigGuard::Scoped config (configGuard, true);

    // The FIFO has one reader: while the analysis thread runs, it empties it itself.
    if (isThreadRunning())
        fifoResetRequested.store (true);
    else
        resetFifoFromReader();
}

void VtFftProcessor::resetFifoNow() noexcept
{
    if (fifo == nullptr)
        return;

    fifo->reset();

    for (auto& b : fifoBuffers)
        b.clear();

    resetFifoFromReader();
}

void VtFftProcessor::resetFifoFromReader() noexcept
{
    if (fifo == nullptr)
        return;

    fifo->finishedRead (fifo->getNumReady());

    frameSlots.reset();

    for (auto& b : frames)
        b.clear();
}

void VtFftProcessor::clearOutputs()
{
    VtConfigGuard::Scoped config (configGuard, true);
    clearOutputsImpl();
}

void VtFftProcessor::fillHalf (BufferList& half, float value) noexcept
{
    for (auto& b : half)
        for (int c = 0; c < b.getNumChannels(); ++c)
            FloatVectorOperations::fill (b.getWritePointer (c), value, b.getNumSamples());
}

void VtFftProcessor::clearOutputsImpl()
{
    auto* builder = chartBuilder.load();

    if (builder == nullptr)
        return;

    // The half the editor reads is never written by the analysis thread; the other
    // one only while a frame is requested.
    const auto threadBusy = isThreadRunning();
    const auto mayTouchOther = ! threadBusy || ! frameRequested.load();
    auto& other = currentFrame == &firstHalf ? secondHalf : firstHalf;

    if (appliedMode != stereoStatistics)
    {
        const auto bottom = builder->getGeometry().bottom;
        fillHalf (*currentFrame, bottom);

        if (mayTouchOther)
            fillHalf (other, bottom);

        return;
    }

    fillHalf (*currentFrame, 0.0f);

    if (mayTouchOther)
        fillHalf (other, 0.0f);

    if (! threadBusy)
    {
        modes.zeroStatistics (true);
        return;
    }

    // The published set is only read until the next request; the rest belongs to
    // the analysis thread, which zeroes it at its next pass.
    modes.clearPublishedStatistics();
    statisticsResetRequested.store (true);
}

//==============================================================================
void VtFftProcessor::consumeFrame()
{
    VtConfigGuard::Scoped config (configGuard, false);

    if (! config.entered)
        return;

    if (reconfigurationRequested.load())
        editorAck.store (true);

    if (editorAck.load())
        return;

    if (! frameRequested.load (std::memory_order_acquire))
    {
        if (appliedMode != stereoStatistics)
            currentFrame = publishedFrame.load (std::memory_order_acquire);

        missCount = 0;
        missArmed = true;
        lastFrameTakenMs = now();
        frameRequested.store (true, std::memory_order_release);
    }
    else if (missArmed)
    {
        // Large FFTs produce a frame only every hop: count time as well as display
        // frames, so a slow but healthy stream is not reset.
        const auto sr = sampleRate.load();
        const auto minSilenceMs = jmax (minMissResetMs, sr > 0.0 ? 2000.0 * hop / sr : 0.0);

        if (missCount < missesBeforeReset)
        {
            ++missCount;
        }
        else if (now() - lastFrameTakenMs >= minSilenceMs)
        {
            missArmed = false;
            resetFifo();
            clearOutputsImpl();
        }
    }

    if (auto* builder = chartBuilder.load())
        builder->drawFrame (*currentFrame);
}

void VtFftProcessor::setChartBuilder (VtFftChartBuilderInterface* builder)
{
    auto* attached = chartBuilder.load();

    if (builder == attached)
        return;

    VtConfigGuard::Scoped config (configGuard, true);

    if (builder == nullptr)
    {
        threadAck.store (true);
        stopAnalysisThread();
        chartBuilder.store (nullptr);
        threadAck.store (true);
        editorAck.store (true);
        return;
    }

    // The builder being replaced may be destroyed right after: no pass may still use it.
    if (attached != nullptr)
        stopAnalysisThread();

    chartBuilder.store (builder);
    builder->prepare (roundToInt (sampleRate.load()), appliedFftSize, groupCount.load());

    for (int g = 0; g < groupCount.load(); ++g)
        builder->setGroupVisible (g, isGroupEnabled (g));

    clearOutputsImpl();

    // A detach left the thread and editor acknowledgements set; without a new
    // handshake nothing would flow again.
    if (threadAck.load() || editorAck.load())
        requestReconfiguration();

    startAnalysisThreadIfNeeded();
}

//==============================================================================
void VtFftProcessor::setFilterSpectralPlot (VtFilterSpectralPlot* plot, int group)
{
    VtConfigGuard::Scoped config (configGuard, true);
    plots.hand (plot, group);
}

VtFilterSpectralPlot* VtFftProcessor::getFilterSpectralPlot()
{
    VtConfigGuard::Scoped config (configGuard, true);
    return plots.getFirst();
}

Array<VtFilterSpectralPlot*> VtFftProcessor::getFilterSpectralPlots()
{
    VtConfigGuard::Scoped config (configGuard, true);
    return plots.getAll();
}

//==============================================================================
void VtFftProcessor::run()
{
    while (! threadShouldExit())
    {
        switch (analysisStep())
        {
            case StepResult::parked:
                resumeEvent.wait (resumeWaitMs);
                break;

            case StepResult::waitingForData:
                dataReadyEvent.wait (dataWaitMs, [this] {
                    return threadShouldExit() || reconfigurationRequested.load() || (fifo != nullptr && fifo->getNumReady() >= hop);
                });
                break;

            case StepResult::processed:
                break;
        }
    }

    threadAck.store (true);
}

VtFftProcessor::StepResult VtFftProcessor::analysisStep()
{
    if (reconfigurationRequested.load())
        threadAck.store (true);

    if (threadAck.load())
        return StepResult::parked;

    if (fifoResetRequested.exchange (false))
        resetFifoFromReader();

    if (statisticsResetRequested.exchange (false))
        modes.zeroStatistics (false);

    if (fifo == nullptr || hop <= 0 || fifo->getNumReady() < hop)
        return StepResult::waitingForData;

    plots.refresh (sampleRate.load(), appliedFftSize, channelsOf);

    readHopIntoSlots();

    if (frameRequested.load (std::memory_order_acquire))
    {
        assembleFrames();
        publishFrame();
    }

    return StepResult::processed;
}

void VtFftProcessor::readHopIntoSlots()
{
    const auto scope = fifo->read (hop); // counted as read when it goes
    const VtFifoRegions regions { scope.startIndex1, scope.blockSize1, scope.startIndex2, scope.blockSize2 };
    frameSlots.writeHop (fifoBuffers, regions);
}

void VtFftProcessor::assembleFrames() noexcept
{
    // A slot back at position 0 holds the newest N samples in order: it is the frame.
    const auto k = frameSlots.completedSlot();

    if (k >= 0 && frameSlots.getSlot (k).size() == frames.size())
    {
        assembledFrames = &frameSlots.getSlot (k);
        return;
    }

    for (auto& b : frames)
        b.clear();

    assembledFrames = &frames;
}

void VtFftProcessor::publishFrame()
{
    if (chartBuilder.load() == nullptr || pass == Pass::none)
        return;

    if (appliedMode == stereoStatistics)
    {
        runPass (firstHalf, *assembledFrames); // publishes by itself
        return;
    }

    auto* target = writeFirstHalf ? &firstHalf : &secondHalf;

    if (runPass (*target, *assembledFrames))
    {
        publishedFrame.store (target, std::memory_order_release);
        writeFirstHalf = ! writeFirstHalf;
        frameRequested.store (false, std::memory_order_release);
    }
}

bool VtFftProcessor::runPass (BufferList& out, const BufferList& in)
{
    if (pass == Pass::statistics)
    {
        if (! modes.publishStatistics (writeFirstHalf ? 0 : 1, in, groupsForPass()))
            return false;

        writeFirstHalf = ! writeFirstHalf;
        frameRequested.store (false, std::memory_order_release);
        return true;
    }

    auto* builder = chartBuilder.load();

    if (pass != Pass::spectra || builder == nullptr)
        return false;

    return modes.analyseGroups (out, in, appliedMode, builder->getGeometry(), groupsForPass());
}

} // namespace juce
