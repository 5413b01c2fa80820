#include "library/analysis/VtFftProcessor.h"
#include "library/analysis/VtDummyFilterSpectralPlot.h"
#include "library/analysis/VtFastPowerToDb.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <time.h>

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

    void powersToDb (const float* __restrict complexBins, float* __restrict db, int numBins) noexcept
    {
        for (int k = 0; k < numBins; ++k)
        {
            const auto re = complexBins[2 * k];
            const auto im = complexBins[2 * k + 1];
            db[k] = vtFastPowerToDb (re * re + im * im, VtFftProcessor::silenceDb);
        }
    }
}

//==============================================================================
#if JUCE_LINUX || JUCE_BSD
VtFftProcessor::DataReadySignal::DataReadySignal()   { sem_init (&semaphore, 0, 0); }
VtFftProcessor::DataReadySignal::~DataReadySignal()  { sem_destroy (&semaphore); }

// sem_post is an atomic add plus a futex wake when someone sleeps: no lock.
void VtFftProcessor::DataReadySignal::wake() noexcept  { sem_post (&semaphore); }

void VtFftProcessor::DataReadySignal::timedWait (int milliseconds) noexcept
{
    timespec deadline;
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += (long) milliseconds * 1000000L;
    deadline.tv_sec += deadline.tv_nsec / 1000000000L;
    deadline.tv_nsec %= 1000000000L;

    while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR)
    {
    }
}
#else
VtFftProcessor::DataReadySignal::DataReadySignal() = default;
VtFftProcessor::DataReadySignal::~DataReadySignal() = default;
void VtFftProcessor::DataReadySignal::wake() noexcept                       { event.signal(); }
void VtFftProcessor::DataReadySignal::timedWait (int milliseconds) noexcept { event.wait (milliseconds); }
#endif

void VtFftProcessor::DataReadySignal::signal() noexcept
{
    // Only a sleeping reader is woken, so a busy one costs the writer one load.
    if (sleeping.load() && sleeping.exchange (false))
        wake();
}

template <typename Predicate>
void VtFftProcessor::DataReadySignal::wait (int milliseconds, Predicate hasData)
{
    sleeping.store (true);

    if (! hasData())
        timedWait (milliseconds);

    sleeping.store (false);
}

//==============================================================================
bool VtFftProcessor::ConfigGuard::tryEnter() noexcept
{
    const auto me = Thread::getCurrentThreadId();

    if (owner.load() == me)
    {
        ++depth;
        return true;
    }

    Thread::ThreadID expected = nullptr;

    if (owner.compare_exchange_strong (expected, me))
    {
        depth = 1;
        return true;
    }

    return false;
}

void VtFftProcessor::ConfigGuard::enter() noexcept
{
    while (! tryEnter())
        Thread::sleep (1);
}

void VtFftProcessor::ConfigGuard::exit() noexcept
{
    if (--depth == 0)
        owner.store (nullptr);
}

struct VtFftProcessor::ScopedConfig
{
    ScopedConfig (ConfigGuard& g, bool wait) : guard (g), entered (wait ? (g.enter(), true) : g.tryEnter()) {}
    ~ScopedConfig()  { if (entered) guard.exit(); }

    ConfigGuard& guard;
    const bool entered;
};

//==============================================================================
VtFftProcessor::VtFftProcessor()
    : Thread ("VT FFT thread"),
      timeSource ([] { return Time::getMillisecondCounterHiRes(); })
{
}

VtFftProcessor::~VtFftProcessor()
{
    forceAcknowledgements();
    stopTimer();
    stopAnalysisThread();

    ScopedConfig config (configGuard, true);

    for (auto& slot : groupSlots)
    {
        retiredPlots.dispose (slot.pendingPlot.exchange (nullptr));
        retiredPlots.dispose (slot.plot.exchange (nullptr));
    }
}

void VtFftProcessor::setTimeSource (std::function<double()> millisecondClock)
{
    timeSource = std::move (millisecondClock);
}

double VtFftProcessor::now() const
{
    return timeSource != nullptr ? timeSource() : Time::getMillisecondCounterHiRes();
}

int VtFftProcessor::channelsOfGroup (int g) const noexcept
{
    return isPositiveAndBelow (g, (int) layout.groups.size()) ? layout.groups[(size_t) g].numChannels : 0;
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

int VtFftProcessor::getSlotWritePosition (int slot) const noexcept
{
    return isPositiveAndBelow (slot, (int) slotWritePositions.size()) ? slotWritePositions[(size_t) slot] : -1;
}

void VtFftProcessor::setGroupEnabled (int group, bool enabled) noexcept
{
    if (isPositiveAndBelow (group, groupCount.load()))
        groupSlots[(size_t) group].enabled.store (enabled);
}

bool VtFftProcessor::isGroupEnabled (int group) const noexcept
{
    return isPositiveAndBelow (group, groupCount.load()) && groupSlots[(size_t) group].enabled.load();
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
    ScopedConfig config (configGuard, true);

    parkEveryParty();
    sampleRate.store (newSampleRate);

    const auto newCount = takeLayout (newLayout);

    if (newCount != groupCount.load())
        sizeGroupLists (newCount);

    groupCount.store (newCount);

    for (int g = 0; g < newCount; ++g)
        groupSlots[(size_t) g].enabled.store (layout.groups[(size_t) g].enabled);

    preparePlots (newSampleRate, newCount);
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

    for (auto& set : statisticSets)
        for (auto& list : set)
            list.resize (n);

    for (auto& list : accumulators)
        list.resize (n);

    statisticWork.resize (n);
}

void VtFftProcessor::preparePlots (double newSampleRate, int newCount)
{
    const auto plotN = fftSize.get();

    // Each group keeps its plot when the group count is unchanged.
    if (numPlots.load() == newCount && newCount > 0)
    {
        for (int g = 0; g < newCount; ++g)
        {
            auto& slot = groupSlots[(size_t) g];
            slot.finaliseFlag.store (true);

            // A plot handed over but not yet installed stays pending (and is updated
            // when installed) instead of being stranded.
            const auto hasPending = slot.pendingPlot.load() != nullptr;
            slot.replaceFlag.store (hasPending);
            slot.updateFlag.store (hasPending);

            if (auto* plot = slot.plot.load())
                plot->update (newSampleRate, plotN, channelsOfGroup (g));
        }

        plotsRefresh.store (true);
        return;
    }

    plotsRefresh.store (false);

    for (int g = 0; g < maxChannelGroups; ++g)
    {
        auto& slot = groupSlots[(size_t) g];
        slot.replaceFlag.store (false);
        slot.finaliseFlag.store (false);
        slot.updateFlag.store (false);
        retiredPlots.dispose (slot.pendingPlot.exchange (nullptr));

        if (g < newCount)
        {
            auto* flat = new VtDummyFilterSpectralPlot (g);
            retiredPlots.dispose (slot.plot.exchange (flat));
            flat->update (newSampleRate, plotN, channelsOfGroup (g));
        }
        else
        {
            retiredPlots.dispose (slot.plot.exchange (nullptr));
        }
    }

    numPlots.store (newCount);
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
        enabled[(size_t) g] = groupSlots[(size_t) g].enabled.load();

    // A host may send more than it announced: never read past the caller's buffers.
    auto n = numSamples;

    for (int g = 0; g < jmin (numGroups, numGiven); ++g)
        if (enabled[(size_t) g] && buffers[(size_t) g].getNumChannels() > 0)
            n = jmin (n, buffers[(size_t) g].getNumSamples());

    int written = 0;

    {
        const auto scope = fifo->write (n);   // counted as written when it goes
        written = scope.blockSize1 + scope.blockSize2;

        for (int g = 0; g < numGroups && written > 0; ++g)
        {
            if (! enabled[(size_t) g])
                continue;

            auto& dst = fifoBuffers[(size_t) g];
            const AudioBuffer<float>* src = (isOn && g < numGiven && ! buffers[(size_t) g].hasBeenCleared())
                                                ? &buffers[(size_t) g] : nullptr;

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
    ScopedConfig config (configGuard, false);

    if (! config.entered)
        return;   // prepare is running on another thread: try again next tick

    if (! (audioAck.load() && editorAck.load() && threadAck.load()) || pushInProgress.load())
        return;

    disarm();

    // A forced acknowledgement does not mean the analysis thread is idle: take it
    // out of its loop before anything it reads is replaced.
    stopAnalysisThread();

    if (fftSize.takeChange())           applyFftSize();
    if (overlap.takeChange())           applyOverlap();
    if (windowType.takeChange())        applyWindow();
    if (processingMode.takeChange())    selectProcessingFunction();
    active.takeChange();

    reconfigurationRequested.store (false);
    audioAck.store (false);
    editorAck.store (false);
    threadAck.store (false);
    resumeEvent.signal();

    startAnalysisThreadIfNeeded();

    // A setter that ran on another thread during the application is not lost.
    if (fftSize.isChanged() || overlap.isChanged() || windowType.isChanged()
         || processingMode.isChanged() || active.isChanged())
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

    fft = std::make_unique<dsp::FFT> (order);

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
        sizeStatistics();

    for (int g = 0; g < numPlots.load(); ++g)
        groupSlots[(size_t) g].updateFlag.store (true);

    clearOutputsImpl();

    overlap.markChanged();
    windowType.markChanged();
    plotsRefresh.store (true);
}

void VtFftProcessor::applyOverlap()
{
    const auto n = appliedFftSize;
    const auto numSlots = jlimit (1, n, overlap.get());
    const auto numGroups = groupCount.load();

    assembledFrames = &frames;

    if (slotGroupCount != numGroups)
    {
        frameSlots.clear();
        slotWritePositions.clear();
        slotGroupCount = numGroups;
    }

    frameSlots.resize ((size_t) numSlots);
    slotWritePositions.resize ((size_t) numSlots, 0);

    for (auto& slot : frameSlots)
    {
        slot.resize ((size_t) numGroups);

        for (int g = 0; g < numGroups; ++g)
        {
            slot[(size_t) g].setSize (channelsOfGroup (g), n);
            slot[(size_t) g].clear();
        }
    }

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

void VtFftProcessor::applyWindow()
{
    const auto n = (size_t) appliedFftSize;
    windowTable.resize (n);
    dsp::WindowingFunction<float>::fillWindowingTables (windowTable.data(), n,
        (dsp::WindowingFunction<float>::WindowingMethod) jlimit (0, (int) dsp::WindowingFunction<float>::numWindowingMethods - 1,
                                                                 windowType.get()),
        true, 0.0f);

    singleWindow.resize (n);
    combinedWindow.resize (n);
    FloatVectorOperations::copyWithMultiply (singleWindow.data(), windowTable.data(), 2.0f / (float) n, (int) n);
    FloatVectorOperations::copyWithMultiply (combinedWindow.data(), windowTable.data(), 1.0f / (float) n, (int) n);
}

void VtFftProcessor::selectProcessingFunction()
{
    const auto mode = processingMode.get();
    const auto numGroups = groupCount.load();

    // Stereo statistics need two channels in every group.
    bool allGroupsStereo = numGroups > 0;

    for (int g = 0; g < numGroups; ++g)
        allGroupsStereo = allGroupsStereo && channelsOfGroup (g) == 2;

    const ProcessingFunction nothing = [] (BufferList&, BufferList&) { return false; };

    if (! isPositiveAndBelow (mode, (int) numProcessingModes))
    {
        if (numGroups == 0)
            processingFunction = nothing;

        return;
    }

    const auto previousMode = appliedMode;
    appliedMode = mode;

    if (numGroups == 0)
        processingFunction = nothing;
    else if (mode == stereoStatistics)
        processingFunction = allGroupsStereo
                               ? ProcessingFunction ([this] (BufferList& out, BufferList& in) { return processStatistics (out, in); })
                               : nothing;
    else
        processingFunction = [this, mode] (BufferList& out, BufferList& in) { return processGroups (out, in, mode); };

    if (mode == stereoStatistics)
        sizeStatistics();

    // Other modes toggled the write side without publishing statistics, so it may
    // point at the set the chart builder is reading: write the other one.
    if (mode == stereoStatistics && previousMode != stereoStatistics)
        if (const auto published = publishedStatistics.load(); published >= 0)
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

void VtFftProcessor::sizeStatistics()
{
    const auto numGroups = (size_t) groupCount.load();
    const auto n = appliedFftSize;

    for (auto& set : statisticSets)
        for (auto& list : set)
        {
            list.resize (numGroups);

            for (auto& b : list)
            {
                b.setSize (1, n / 2);
                b.clear();
            }
        }

    for (auto& list : accumulators)
    {
        list.resize (numGroups);

        for (auto& b : list)
        {
            b.setSize (1, n / 2);
            b.clear();
        }
    }

    statisticWork.resize (numGroups);

    for (auto& b : statisticWork)
    {
        b.setSize (2, 2 * n);
        b.clear();
    }
}

//==============================================================================
void VtFftProcessor::resetFifo()
{
    ScopedConfig config (configGuard, true);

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

    for (size_t s = 0; s < frameSlots.size(); ++s)
    {
        for (auto& b : frameSlots[s])
            b.clear();

        slotWritePositions[s] = (int) s * hop;
    }

    for (auto& b : frames)
        b.clear();
}

void VtFftProcessor::clearOutputs()
{
    ScopedConfig config (configGuard, true);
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
        zeroStatistics (true);
        return;
    }

    // The published set is only read until the next request; the rest belongs to
    // the analysis thread, which zeroes it at its next pass.
    const auto published = publishedStatistics.load();

    if (published >= 0)
        for (auto& list : statisticSets[(size_t) published])
            for (auto& b : list)
                b.clear();

    statisticsResetRequested.store (true);
}

void VtFftProcessor::zeroStatistics (bool includingPublished) noexcept
{
    const auto published = publishedStatistics.load();

    for (int set = 0; set < 2; ++set)
        if (includingPublished || set != published)
            for (auto& list : statisticSets[(size_t) set])
                for (auto& b : list)
                    b.clear();

    for (auto& list : accumulators)
        for (auto& b : list)
            b.clear();

    for (auto& b : statisticWork)
        b.clear();
}

VtFftProcessor::Statistics VtFftProcessor::getPublishedStatistics() const noexcept
{
    const auto set = publishedStatistics.load (std::memory_order_acquire);

    if (set < 0)
        return {};

    const auto& s = statisticSets[(size_t) set];
    return { &s[0], &s[1], &s[2] };
}

//==============================================================================
void VtFftProcessor::consumeFrame()
{
    ScopedConfig config (configGuard, false);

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

    ScopedConfig config (configGuard, true);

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
    ScopedConfig config (configGuard, true);

    if (! isPositiveAndBelow (group, numPlots.load()))
    {
        retiredPlots.dispose (plot);
        return;
    }

    if (plot != nullptr)
    {
        plot->owner = this;
        plot->group = group;
    }
    else
    {
        plot = new VtDummyFilterSpectralPlot();
    }

    auto& slot = groupSlots[(size_t) group];

    // Whoever takes the previous pending plot out of the slot owns it: here it is
    // deleted, on the analysis thread it is installed.
    retiredPlots.dispose (slot.pendingPlot.exchange (plot, std::memory_order_acq_rel));

    slot.replaceFlag.store (true);
    slot.finaliseFlag.store (true);
    slot.updateFlag.store (true);
    plotsRefresh.store (true);
}

VtFilterSpectralPlot* VtFftProcessor::getFilterSpectralPlot()
{
    ScopedConfig config (configGuard, true);

    if (numPlots.load() == 0)
        return nullptr;

    auto& slot = groupSlots[0];

    if (auto* pending = slot.pendingPlot.load (std::memory_order_acquire))
        return pending;

    return slot.plot.load (std::memory_order_acquire);
}

Array<VtFilterSpectralPlot*> VtFftProcessor::getFilterSpectralPlots()
{
    ScopedConfig config (configGuard, true);
    Array<VtFilterSpectralPlot*> result;

    for (int g = 0; g < numPlots.load(); ++g)
        result.add (groupSlots[(size_t) g].plot.load (std::memory_order_acquire));

    return result;
}

void VtFftProcessor::requestPlotFinalise (int group) noexcept
{
    if (isPositiveAndBelow (group, maxChannelGroups))
    {
        groupSlots[(size_t) group].finaliseFlag.exchange (true);
        plotsRefresh.exchange (true);
    }
}

void VtFftProcessor::refreshPlots()
{
    const auto numGroups = numPlots.load();

    for (int g = 0; g < numGroups; ++g)
    {
        auto& slot = groupSlots[(size_t) g];

        if (slot.replaceFlag.exchange (false))
            if (auto* incoming = slot.pendingPlot.exchange (nullptr, std::memory_order_acq_rel))
                retiredPlots.dispose (slot.plot.exchange (incoming, std::memory_order_acq_rel));

        auto* plot = slot.plot.load (std::memory_order_acquire);

        if (plot == nullptr)
            continue;

        if (slot.updateFlag.exchange (false))
            plot->update (sampleRate.load(), appliedFftSize, channelsOfGroup (g));

        if (slot.finaliseFlag.exchange (false))
            plot->applyFinalise();
    }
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
                dataReadyEvent.wait (dataWaitMs, [this]
                {
                    return threadShouldExit() || reconfigurationRequested.load()
                        || (fifo != nullptr && fifo->getNumReady() >= hop);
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
        zeroStatistics (false);

    if (fifo == nullptr || hop <= 0 || fifo->getNumReady() < hop)
        return StepResult::waitingForData;

    if (plotsRefresh.exchange (false))
        refreshPlots();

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
    const auto scope = fifo->read (hop);   // counted as read when it goes
    const auto start1 = scope.startIndex1, size1 = scope.blockSize1;
    const auto start2 = scope.startIndex2, size2 = scope.blockSize2;

    const auto n = appliedFftSize;
    const auto numGroups = jmin ((int) fifoBuffers.size(), slotGroupCount);

    for (size_t s = 0; s < frameSlots.size(); ++s)
    {
        const auto pos = slotWritePositions[s];

        for (int g = 0; g < numGroups; ++g)
        {
            const auto& src = fifoBuffers[(size_t) g];
            auto& dst = frameSlots[s][(size_t) g];

            for (int c = 0; c < jmin (src.getNumChannels(), dst.getNumChannels()); ++c)
            {
                FloatVectorOperations::copy (dst.getWritePointer (c, pos), src.getReadPointer (c, start1), size1);

                if (size2 > 0)
                    FloatVectorOperations::copy (dst.getWritePointer (c, pos + size1), src.getReadPointer (c, start2), size2);
            }
        }

        slotWritePositions[s] = (pos + size1 + size2) % n;
    }
}

void VtFftProcessor::assembleFrames() noexcept
{
    // A slot back at position 0 holds the newest N samples in order: it is the frame.
    for (size_t s = 0; s < slotWritePositions.size(); ++s)
    {
        if (slotWritePositions[s] == 0 && frameSlots[s].size() == frames.size())
        {
            assembledFrames = &frameSlots[s];
            return;
        }
    }

    for (auto& b : frames)
        b.clear();

    assembledFrames = &frames;
}

void VtFftProcessor::publishFrame()
{
    if (chartBuilder.load() == nullptr || processingFunction == nullptr)
        return;

    if (appliedMode == stereoStatistics)
    {
        processingFunction (statisticSets[0][0], *assembledFrames);   // publishes by itself
        return;
    }

    auto* target = writeFirstHalf ? &firstHalf : &secondHalf;

    if (processingFunction (*target, *assembledFrames))
    {
        publishedFrame.store (target, std::memory_order_release);
        writeFirstHalf = ! writeFirstHalf;
        frameRequested.store (false, std::memory_order_release);
    }
}

//==============================================================================
void VtFftProcessor::analyse (float* y, const float* x0, const float* x1, ChannelMix mix,
                              const VtFilterSpectralPlot* plot, int curveChannel,
                              const VtFftChartBuilderInterface::Geometry& geometry) noexcept
{
    const auto n = appliedFftSize;
    const auto numBins = n / 2;

    // Scale (2/N alone, 1/N for a sum or difference) and window in one pass.
    if (mix == ChannelMix::single)
    {
        FloatVectorOperations::multiply (y, x0, singleWindow.data(), jmin (n, (int) singleWindow.size()));
    }
    else
    {
        FloatVectorOperations::copy (y, x0, n);

        if (mix == ChannelMix::difference)
            FloatVectorOperations::subtract (y, x1, n);
        else
            FloatVectorOperations::add (y, x1, n);

        FloatVectorOperations::multiply (y, combinedWindow.data(), jmin (n, (int) combinedWindow.size()));
    }

    fft->performRealOnlyForwardTransform (y, true);

    // Bins 0 to N/2 - 1 read entries 0 to N - 1; the dB values go behind them first.
    powersToDb (y, y + n, numBins);
    FloatVectorOperations::copy (y, y + n, numBins);

    if (plot != nullptr)
        plot->addCurveTo (y, curveChannel, numBins);

    const auto range = geometry.maxLevel - geometry.minLevel;

    if (range == 0.0f || ! std::isfinite (range))
    {
        FloatVectorOperations::fill (y, geometry.bottom, numBins);
        return;
    }

    const auto pixelsPerDb = geometry.height / range;
    FloatVectorOperations::multiply (y, -pixelsPerDb, numBins);
    FloatVectorOperations::add (y, geometry.top + geometry.height + geometry.minLevel * pixelsPerDb, numBins);
    FloatVectorOperations::min (y, y, geometry.bottom, numBins);
}

bool VtFftProcessor::processGroups (BufferList& out, BufferList& in, int mode)
{
    auto* builder = chartBuilder.load();

    if (builder == nullptr || fft == nullptr)
        return false;

    const auto geometry = builder->getGeometry();
    const auto n = appliedFftSize;
    const auto numGroups = std::min ({ (int) out.size(), (int) in.size(), groupCount.load() });

    for (int g = 0; g < numGroups; ++g)
    {
        if (! groupSlots[(size_t) g].enabled.load())
            continue;

        auto& o = out[(size_t) g];
        const auto& x = in[(size_t) g];
        const auto channels = jmin (o.getNumChannels(), x.getNumChannels());

        if (channels == 0 || o.getNumSamples() < 2 * n || x.getNumSamples() < n)
            continue;

        const auto* plot = groupSlots[(size_t) g].plot.load (std::memory_order_acquire);
        auto* y = o.getWritePointer (0);
        int written = 1;

        switch (mode)
        {
            case loudestChannel:
                for (int i = 0; i < channels; ++i)
                    analyse (o.getWritePointer (i), x.getReadPointer (i), nullptr, ChannelMix::single, plot, i, geometry);

                // Smaller pixel rows are higher levels.
                for (int i = 1; i < channels; ++i)
                    FloatVectorOperations::min (y, y, o.getReadPointer (i), n / 2);

                written = channels;
                break;

            case leftChannel:
                analyse (y, x.getReadPointer (0), nullptr, ChannelMix::single, plot, 0, geometry);
                break;

            case rightChannel:
                if (channels >= 2)
                    analyse (y, x.getReadPointer (1), nullptr, ChannelMix::single, plot, 1, geometry);
                else
                    analyse (y, x.getReadPointer (0), nullptr, ChannelMix::single, plot, 0, geometry);
                break;

            case sumOfChannels:
                if (channels >= 2)
                    analyse (y, x.getReadPointer (0), x.getReadPointer (1), ChannelMix::sum, plot, 0, geometry);
                else
                    analyse (y, x.getReadPointer (0), nullptr, ChannelMix::single, plot, 0, geometry);
                break;

            case differenceOfChannels:
                if (channels >= 2)
                {
                    analyse (y, x.getReadPointer (0), x.getReadPointer (1), ChannelMix::difference, plot, 1, geometry);
                }
                else
                {
                    FloatVectorOperations::fill (y, geometry.bottom, n / 2);
                    FloatVectorOperations::clear (y + n / 2, o.getNumSamples() - n / 2);
                }
                break;

            default:
                return false;
        }

        for (int i = written; i < o.getNumChannels(); ++i)
            FloatVectorOperations::clear (o.getWritePointer (i), o.getNumSamples());
    }

    return true;
}

bool VtFftProcessor::processStatistics (BufferList&, BufferList& in)
{
    if (fft == nullptr)
        return false;

    const auto n = appliedFftSize;
    const auto numBins = n / 2;
    const auto set = writeFirstHalf ? 0 : 1;
    const auto numGroups = std::min ({ (int) in.size(), groupCount.load(), (int) statisticWork.size(),
                                   (int) accumulators[0].size() });
    bool anyPublished = false;

    for (int g = 0; g < numGroups; ++g)
    {
        if (! groupSlots[(size_t) g].enabled.load())
            continue;

        const auto& x = in[(size_t) g];
        auto& work = statisticWork[(size_t) g];

        if (x.getNumChannels() < 2 || work.getNumSamples() < 2 * n || accumulators[0][(size_t) g].getNumSamples() < numBins)
            continue;

        for (int m = 0; m < 2; ++m)
        {
            auto* w = work.getWritePointer (m);
            FloatVectorOperations::clear (w, 2 * n);
            FloatVectorOperations::multiply (w, x.getReadPointer (m), combinedWindow.data(), jmin (n, (int) combinedWindow.size()));
            fft->performRealOnlyForwardTransform (w, true);
        }

        const auto* l = work.getReadPointer (0);
        const auto* r = work.getReadPointer (1);
        auto* cross = accumulators[0][(size_t) g].getWritePointer (0);
        auto* leftPower = accumulators[1][(size_t) g].getWritePointer (0);
        auto* rightPower = accumulators[2][(size_t) g].getWritePointer (0);

        for (int k = 1; k <= numBins - 2; ++k)
        {
            const auto lr = l[2 * k], li = l[2 * k + 1];
            const auto rr = r[2 * k], ri = r[2 * k + 1];
            cross[k - 1] += lr * rr + li * ri;
            leftPower[k - 1] += lr * lr + li * li;
            rightPower[k - 1] += rr * rr + ri * ri;
        }

        // Every frame is published: whoever shows the statistics averages them.
        for (size_t i = 0; i < 3; ++i)
        {
            auto& target = statisticSets[(size_t) set][i][(size_t) g];
            target.copyFrom (0, 0, accumulators[i][(size_t) g], 0, 0, numBins);
            accumulators[i][(size_t) g].clear();
        }

        anyPublished = true;
    }

    if (anyPublished)
    {
        publishedStatistics.store (set, std::memory_order_release);
        writeFirstHalf = ! writeFirstHalf;
        frameRequested.store (false, std::memory_order_release);
    }

    return anyPublished;
}

} // namespace juce
