#pragma once

#include <JuceHeader.h>
#include "library/analysis/VT_FFT_Stage.h"
#include "library/analysis/VtArmedTimer.h"
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace juce
{

/** The older analysis engine: a background thread that takes audio from a
    lock-free FIFO, assembles overlapping frames and turns them into one
    magnitude spectrum per hop, with one prepared stage per FFT size.

    The audio thread pushes without locking or signalling; the analysis thread
    polls the FIFO at least every 10 ms. A stage is built when its size is first
    selected, with the slots of the overlaps selected since, on the selecting
    thread; the analysis thread only uses stages and slots already built. Switching the thread on and off goes
    through a timer on the message thread. The reader (VT_FFT_Analyser) takes
    the spectra with getSpectrum, shaped by a display mode.
*/
class VT_FFT_Processor : public Thread,
                         public VtArmedTimer
{
public:
    using BufferList = VT_FFT_Stage::BufferList;

    static constexpr int numStages = 14;
    static constexpr int defaultFftSize = 2048;

    /** The FFT size of an index 0..13 (8 x 2^i); any other index means 2048. */
    static int fftSizeForOrder (int index) noexcept;

    /** channelConfig: 0 every group mono, 1 group 0 mono and the others stereo,
        2 every group stereo. maxBlockSize: the largest block pushed at once. */
    VT_FFT_Processor (int numGroups = 2, int channelConfig = 2, double sampleRate = 44100.0,
                      int maxBlockSize = 8192);
    ~VT_FFT_Processor() override;

    //==============================================================================
    /** Audio thread: appends a block, one buffer per group (extra groups and
        channels are ignored, missing ones get silence). What does not fit in the
        FIFO is dropped. Never locks, allocates or waits. */
    void pushAudio (const BufferList& groups, int numSamples) noexcept;

    //==============================================================================
    // Message thread.
    /** Starts or stops the thread on the next tick of a 1000 ms timer. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active.load(); }

    /** Builds the size's stage the first time it is selected. */
    void setFftSizeIndex (int index);
    int getFftSizeIndex() const noexcept { return fftSizeIndex.load(); }
    int getFftSize() const noexcept { return fftSizeForOrder (fftSizeIndex.load()); }

    /** 1, 2, 4, 8 or 16 overlapping frames; other values go to the next lower
        of these (at least 1). A stage never uses more frames than samples. */
    void setOverlapCode (int code);
    int getOverlapCode() const noexcept { return overlapCode.load(); }

    /** One of the eight windowing methods, 0..7 (clamped). */
    void setWindowIndex (int index) noexcept;
    int getWindowIndex() const noexcept { return windowIndex.load(); }

    void setSampleRate (double newRate) noexcept { sampleRate.store (newRate); }
    float getSampleRate() const noexcept { return (float) sampleRate.load(); }

    int getNumGroups() const noexcept { return (int) fifoBuffers.size(); }
    int getChannelConfig() const noexcept { return channelConfig; }

    /** While the thread runs: the current stage's newest spectra (see
        VT_FFT_Stage::getSpectrum). Otherwise false, and out is untouched. */
    bool getSpectrum (BufferList& out, int displayMode);

    /** Clears every stage's slots and spectra and drops the audio waiting in the
        FIFO: at once while the thread is stopped, otherwise by the thread before
        its next step. */
    void resetAll();

    /** The stage of an index (clamped), or nullptr while its size was never selected. */
    VT_FFT_Stage* getStage (int index) noexcept { return builtStages[(size_t) jlimit (0, numStages - 1, index)].load (std::memory_order_acquire); }
    /** The stage of the selected size: always built. */
    VT_FFT_Stage& getCurrentStage() noexcept { return *getStage (stageIndexFor (fftSizeIndex.load())); }

    void timerCallback() override;

protected:
    void run() override;

    /** One turn of the analysis loop without its wait: true when a hop was
        analysed. Only the analysis thread, or a test while it is stopped. */
    bool analysisStep() noexcept;

private:
    static int stageIndexFor (int index) noexcept;
    void stopAnalysisThread();
    void resetNow (bool threadStopped) noexcept;
    void buildStage (int index);

    std::atomic<bool> active { false };
    std::array<std::unique_ptr<VT_FFT_Stage>, numStages> stages;      // the selecting thread's
    std::array<std::atomic<VT_FFT_Stage*>, numStages> builtStages {}; // what other threads read
    std::atomic<int> overlapCode { 2 };
    std::atomic<int> fftSizeIndex { 8 };
    std::atomic<int> windowIndex { (int) dsp::WindowingFunction<float>::hann };
    std::atomic<double> sampleRate;
    const int channelConfig;
    WaitableEvent dataReady;
    AbstractFifo fifo;
    BufferList fifoBuffers;
    std::unique_ptr<std::atomic<bool>[]> fifoSilent;
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_FFT_Processor)
};

} // namespace juce
