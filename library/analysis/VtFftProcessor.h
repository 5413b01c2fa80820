#pragma once

#include <JuceHeader.h>

#include "library/processor/VtClock.h"

#include "library/analysis/VtArmedTimer.h"
#include "library/analysis/VtConfigGuard.h"
#include "library/analysis/VtDataReadySignal.h"
#include "library/analysis/VtFftChartBuilderInterface.h"
#include "library/analysis/VtFftFrameSlots.h"
#include "library/analysis/VtFftPlotSlots.h"
#include "library/analysis/VtFftSpectrumModes.h"
#include "library/analysis/VtFilterSpectralPlot.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{

/** The spectrum analysis engine.

    Audio pushed on the audio thread crosses to the "VT FFT thread" through a
    lock-free FIFO; the thread turns frames into pixel spectra and hands them to
    the message thread through a double buffer. Every settings change is applied
    by the engine's 100 ms timer, only after the audio side, the editor side and
    the analysis thread have each acknowledged a pause.

    The frames come from VtFftFrameSlots, the spectra from VtFftSpectrumModes,
    the filter plots live in VtFftPlotSlots; this class holds the FIFO, the
    handshake and the frame hand-off.
*/
class VtFftProcessor : public Thread,
                       public VtArmedTimer
{
public:
    struct ChannelGroup
    {
        bool isInput = false;
        int numChannels = 0;
        bool enabled = true;
    };

    struct ChannelLayout
    {
        std::vector<ChannelGroup> groups;
        int sampleRate = 0; // not read: prepare() takes the rate as its own argument
        int maxBlockSize = 0;
    };

    enum ProcessingMode
    {
        loudestChannel = VtFftSpectrumModes::loudestChannel,
        leftChannel = VtFftSpectrumModes::leftChannel,
        rightChannel = VtFftSpectrumModes::rightChannel,
        sumOfChannels = VtFftSpectrumModes::sumOfChannels,
        differenceOfChannels = VtFftSpectrumModes::differenceOfChannels,
        stereoStatistics = VtFftSpectrumModes::stereoStatistics,
        numProcessingModes = VtFftSpectrumModes::numModes
    };

    /** How the groups' channel counts fall. The engine itself only asks whether
        every group is stereo; the names stay for the code built on them. */
    enum ChannelClass
    {
        allMono = 0,
        allStereo,
        monoAndStereo,
        otherLayout
    };

    using BufferList = std::vector<AudioBuffer<float>>;

    /** The stereo statistics last published in stereoStatistics mode, one buffer
        (1 channel by N/2) per group in each list; null lists before the first. */
    using Statistics = VtFftSpectrumModes::Statistics;

    static constexpr int maxChannelGroups = 16;
    static constexpr int minFftOrder = 5;
    static constexpr int maxFftOrder = 15;

    /** At most 64 frames per window: each frame slot holds a window's worth of
        samples per channel, so more would cost memory and no visible detail. */
    static constexpr int maxOverlapOrder = 6;

    /** Larger announced blocks are bounded (the FIFO holds twice the block); a
        longer block than this loses its excess, as a block that does not fit does. */
    static constexpr int maxBlockSizeLimit = 1 << 18;

    static constexpr float silenceDb = VtFftSpectrumModes::silenceDb;

    VtFftProcessor();
    ~VtFftProcessor() override;

    //==============================================================================
    /** Host's preparing thread, while no audio is processed. Sizes callerBuffers to
        one buffer per group (group's channels by maxBlockSize, at most
        maxBlockSizeLimit). At most maxChannelGroups groups are taken. */
    void prepare (double sampleRate, const ChannelLayout& layout, BufferList& callerBuffers);

    /** Audio thread: appends a block (one buffer per group, in group order).
        Never locks, allocates or waits. */
    void pushAudio (const BufferList& buffers, int numSamples) noexcept;

    //==============================================================================
    void setActive (bool shouldBeActive);
    void setProcessingMode (int mode);
    void setWindowType (int windowingMethod);
    void setOverlapOrder (int order);
    void setFftOrder (int order);

    bool isActive() const noexcept { return active.get(); }
    int getProcessingMode() const noexcept { return processingMode.get(); }
    int getWindowType() const noexcept { return windowType.get(); }
    int getFftSize() const noexcept { return fftSize.get(); }
    int getFftOrder() const noexcept;
    int getOverlapOrder() const noexcept;
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getNumChannelGroups() const noexcept { return groupCount.load(); }

    /** Written by the chart builder when it shows or hides a group; read by the
        audio and analysis threads. Out-of-range groups are ignored. */
    void setGroupEnabled (int group, bool enabled) noexcept;
    bool isGroupEnabled (int group) const noexcept;

    //==============================================================================
    /** Message thread: empties the FIFO and the frame slots. */
    void resetFifo();

    /** Message thread: puts both result halves on the chart builder's floor line
        (zeros and empty statistics in stereoStatistics mode). */
    void clearOutputs();

    /** Message thread, once per display frame: takes a newly published frame or
        counts a miss, then hands the current frame to the chart builder. */
    void consumeFrame();

    /** Message thread: attaches (or with nullptr detaches) the chart builder. */
    void setChartBuilder (VtFftChartBuilderInterface* builder);
    VtFftChartBuilderInterface* getChartBuilder() const noexcept { return chartBuilder.load(); }

    /** Message thread: hands a plot to a group; the engine owns it from now on and
        installs it on the analysis thread. nullptr gives the group a flat plot. */
    void setFilterSpectralPlot (VtFilterSpectralPlot* plot, int group);

    /** Group 0's pending plot if any, else its current plot; nullptr before the
        first prepare. Owned by the engine: use at once, do not keep. */
    VtFilterSpectralPlot* getFilterSpectralPlot();

    /** The current plot of every group. Owned by the engine: use at once. */
    Array<VtFilterSpectralPlot*> getFilterSpectralPlots();

    /** Called by an attached plot: re-run its finaliseCurves on the next pass. */
    void requestPlotFinalise (int group) noexcept { plots.requestFinalise (group); }

    Statistics getPublishedStatistics() const noexcept { return modes.getPublishedStatistics(); }

    //==============================================================================
    /** Applied state, for views and tests (message thread). */
    int getHop() const noexcept { return hop; }
    int getNumSlots() const noexcept { return frameSlots.getNumInUse(); }
    int getSlotWritePosition (int slot) const noexcept { return frameSlots.getWritePosition (slot); }
    int getFifoCapacity() const noexcept { return fifo != nullptr ? fifo->getTotalSize() : 0; }
    const std::vector<float>& getWindowTable() const noexcept { return modes.getWindowTable(); }
    bool isReconfigurationPending() const noexcept { return reconfigurationRequested.load(); }
    bool areAllPartiesPaused() const noexcept { return audioAck.load() && editorAck.load() && threadAck.load(); }
    bool isAnyPartyPaused() const noexcept { return audioAck.load() || editorAck.load() || threadAck.load(); }

    /** The clock of the missed-frame reset. */
    void setClock (const VtClock& newClock) { clock = &newClock; }

    void timerCallback() override;

protected:
    void run() override;

    enum class StepResult
    {
        parked,
        waitingForData,
        processed
    };

    /** One turn of the analysis loop (steps before any wait). */
    StepResult analysisStep();

    /** Signals the analysis thread and waits for it to leave its loop. */
    void stopAnalysisThread();

    /** The frames assembled by the last analysis pass (analysis thread). */
    const BufferList& getAssembledFrames() const noexcept { return *assembledFrames; }

private:
    /** A setting as last requested from any thread, and whether the timer has
        yet to apply it. */
    template <typename Value>
    struct RequestedSetting
    {
        explicit RequestedSetting (Value initial) noexcept : value (initial) {}

        void request (Value v) noexcept
        {
            value.store (v);
            changed.store (true);
        }
        void markChanged() noexcept { changed.store (true); }
        bool takeChange() noexcept { return changed.exchange (false); }
        bool isChanged() const noexcept { return changed.load(); }
        Value get() const noexcept { return value.load(); }

    private:
        std::atomic<Value> value;
        std::atomic<bool> changed { false };
    };

    /** What the analysis pass runs on a frame. */
    enum class Pass
    {
        none,
        spectra,
        statistics
    };

    //==============================================================================
    void requestReconfiguration();
    void forceAcknowledgements() noexcept;
    void startAnalysisThreadIfNeeded();

    void parkEveryParty();
    int takeLayout (const ChannelLayout&);
    void sizeGroupLists (int numGroups);
    void sizeCallerBuffers (BufferList&, int numGroups) const;
    void requestEverySetting (int numGroups);

    void applyFftSize();
    void applyOverlap();
    void selectProcessingFunction();

    void resetFifoNow() noexcept;
    void resetFifoFromReader() noexcept;
    void clearOutputsImpl();
    void fillHalf (BufferList& half, float value) noexcept;

    void readHopIntoSlots();
    void assembleFrames() noexcept;
    void publishFrame();
    bool runPass (BufferList& out, const BufferList& in);

    int channelsOfGroup (int g) const noexcept;
    std::vector<int> channelsPerGroup() const;
    VtFftSpectrumModes::Groups groupsForPass() const noexcept;
    double now() const;

    //==============================================================================
    std::atomic<int> groupCount { 0 };
    ChannelLayout layout;
    std::unique_ptr<AbstractFifo> fifo;

    RequestedSetting<int> fftSize { 2048 };
    RequestedSetting<int> windowType { (int) dsp::WindowingFunction<float>::blackmanHarris };
    RequestedSetting<int> overlap { 2 };
    RequestedSetting<int> processingMode { 0 };
    RequestedSetting<bool> active { false };

    // The settings in use; the setters change only the requested values above.
    int appliedFftSize = 2048;
    int appliedMode = 0;
    Pass pass = Pass::none;

    BufferList fifoBuffers;
    VtFftFrameSlots frameSlots;
    BufferList frames;
    BufferList* assembledFrames = &frames; // a full slot is analysed where it lies

    std::atomic<bool> frameRequested { true };
    bool writeFirstHalf = true;
    BufferList firstHalf, secondHalf;
    std::atomic<BufferList*> publishedFrame { &firstHalf };
    BufferList* currentFrame = &secondHalf;

    VtFftSpectrumModes modes;

    int missCount = 0;
    bool missArmed = false;
    double lastFrameTakenMs = 0.0;
    int hop = 0;

    std::atomic<VtFftChartBuilderInterface*> chartBuilder { nullptr };
    std::atomic<bool> prepared { false };
    std::atomic<bool> reconfigurationRequested { false };
    std::atomic<bool> audioAck { true };
    std::atomic<bool> editorAck { true };
    std::atomic<bool> threadAck { true };
    std::atomic<bool> pushInProgress { false };
    std::atomic<bool> fifoResetRequested { false };
    std::atomic<bool> statisticsResetRequested { false };

    VtDataReadySignal dataReadyEvent;
    WaitableEvent resumeEvent;
    std::atomic<double> sampleRate { 44100.0 };

    std::array<std::atomic<bool>, maxChannelGroups> groupEnabled {};
    VtFftPlotSlots plots { *this };
    const VtFftPlotSlots::ChannelsOf channelsOf { [this] (int g) { return channelsOfGroup (g); } };

    VtConfigGuard configGuard;
    const VtClock* clock = &VtClock::monotonic();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtFftProcessor)
};

} // namespace juce
