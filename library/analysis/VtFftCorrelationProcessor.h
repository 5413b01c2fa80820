#pragma once

#include <JuceHeader.h>
#include "library/analysis/VtArmedTimer.h"
#include "library/analysis/VtFftFrameSlots.h"
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{

/** Assembles overlapping frames of N samples from audio pushed through a
    lock-free FIFO and hands the newest completed frame to a reader on request.

    Three parties share it: the producer (audio thread, pushAudio), the
    "VT FFT Correlation thread" that fills the frame slots, and the reader
    (message thread, requestFrame / getFrame). A settings change is applied by
    the timer only after all three have acknowledged a pause, so no buffer is
    resized under a running party; switching on and off goes the same way.

    The transform, the window table and the processing callback are kept for a
    correlation analysis of the frames; no operation of this class runs them.
*/
class VtFftCorrelationProcessor : public Thread,
                                  public VtArmedTimer
{
public:
    using ProcessingCallback = std::function<void (const AudioBuffer<float>& frame, AudioBuffer<float>& output)>;

    static constexpr int minFftSize = 8, maxFftSize = 65536;
    static constexpr int settingsIntervalMs = 100;

    /** Starts inactive with 2048 points, 2 overlapping frames and a Hann window. */
    explicit VtFftCorrelationProcessor (int numChannels = 2, int maxBlockSize = 4096);
    ~VtFftCorrelationProcessor() override;

    //==============================================================================
    // Message thread: each change waits for the next settings pause.
    /** A power of two 8..65536; false (and nothing changes) otherwise. */
    bool setFftSize (int size);
    /** Overlapping frames 1..N of the pending size; false otherwise. */
    bool setOverlap (int numFrames);
    /** A dsp::WindowingFunction method; false outside them. */
    bool setWindowType (int type);
    /** Also releases a producer or reader that went away from the handshake. */
    void setActive (bool shouldBeActive);

    int getWindowType() const noexcept { return windowType.load(); }
    int getFftOrder() const noexcept { return roundToInt (std::log2 ((double) fftSize.load())); }
    int getFftSize() const noexcept { return fftSize.load(); }
    int getOverlap() const noexcept { return overlap.load(); }
    bool isActive() const noexcept { return active.load(); }

    /** Applied state, for views and tests. */
    int getHop() const noexcept { return frameSlots.getHop(); }
    int getNumSlots() const noexcept { return frameSlots.getNumInUse(); }
    int getSlotWritePosition (int slot) const { return frameSlots.getWritePosition (slot); }
    int getFifoCapacity() const noexcept { return fifo != nullptr ? fifo->getTotalSize() : 0; }
    const Array<float>& getWindow() const noexcept { return window; }
    int getAppliedFftSize() const noexcept { return frameCopy.getNumSamples(); }
    bool isReconfigurationPending() const noexcept { return reconfigRequested.load(); }

    //==============================================================================
    /** Audio thread: appends a block; what does not fit is dropped, and nothing
        is taken while a settings change waits. Never locks, allocates or waits. */
    void pushAudio (const AudioBuffer<float>& block, int numSamples) noexcept;

    //==============================================================================
    // Reader (message thread).
    /** Asks for the next completed frame; false while settings are pending. */
    bool requestFrame() noexcept;
    /** True once the frame asked for was handed over: getFrame and
        getPublishedHalf may be read until the next requestFrame. */
    bool isFrameReady() const noexcept { return ! frameRequested.load (std::memory_order_acquire); }
    const AudioBuffer<float>& getFrame() const noexcept { return frameCopy; }
    const AudioBuffer<float>& getPublishedHalf() const noexcept { return *published.load (std::memory_order_acquire); }

    void setProcessingCallback (ProcessingCallback cb) { processingCallback = std::move (cb); }

    void timerCallback() override;

protected:
    void run() override;

    enum class StepResult
    {
        paused,
        waitingForData,
        processed
    };

    /** One turn of the analysis loop without its waits. */
    StepResult analysisStep() noexcept;

    /** Whether a thread takes part in the handshake; a test that turns the
        loop by hand says yes without one. */
    virtual bool analysisThreadRunning() const { return isThreadRunning(); }

private:
    void requestReconfiguration();
    void stopAnalysisThread();
    void applyFftSize();
    void applyOverlap();
    void applyWindow();
    void resetBuffers() noexcept;

    const int numChannels;
    const int maxBlockSize;
    std::unique_ptr<AbstractFifo> fifo;
    std::unique_ptr<dsp::FFT> fft;
    Array<float> window;
    ProcessingCallback processingCallback;

    std::atomic<bool> fftSizeChanged { false };
    std::atomic<int> fftSize { 2048 };
    std::atomic<bool> windowChanged { false };
    std::atomic<int> windowType { (int) dsp::WindowingFunction<float>::hann };
    std::atomic<bool> overlapChanged { false };
    std::atomic<int> overlap { 2 };
    std::atomic<bool> activeChanged { false };
    std::atomic<bool> active { false };

    AudioBuffer<float> fifoBuffer;
    std::atomic<bool> fifoSilent { true };
    VtFftFrameSlots frameSlots;
    AudioBuffer<float> frameCopy;
    std::atomic<bool> frameRequested { false };
    bool halfToggle = true;
    AudioBuffer<float> halfA, halfB;
    std::atomic<AudioBuffer<float>*> published { &halfA };

    std::atomic<bool> reconfigRequested { false };
    std::atomic<bool> audioAck { false }, readerAck { false }, threadAck { false };
    std::atomic<bool> pushInProgress { false };
    WaitableEvent dataReady, resume;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtFftCorrelationProcessor)
};

} // namespace juce
