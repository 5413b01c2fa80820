/*
 * Lets one test thread play audio thread, analysis thread and display for the spectrum engine. A
 * layout from fftLayout() prepares the engine, fftPush() synthesises samples into the caller's
 * buffers and hands them to pushAudio(), and analysisStep() or drain() turns them into frames. The
 * chart builder double keeps what drawFrame() is given, so a test can check levels bin by bin. The
 * sample position t belongs to the caller and runs on between pushes, which keeps a signal's phase
 * continuous.
 */
#pragma once

#include <JuceHeader.h>

#include "library/analysis/VtFftProcessor.h"
#include "library/analysis/VtFilterSpectralPlot.h"

#include <atomic>
#include <functional>
#include <vector>

namespace kvqtest
{

/** Stands in for the chart builder: records what the engine asks of it. */
class FftChartBuilderDouble : public juce::VtFftChartBuilderInterface
{
public:
    explicit FftChartBuilderDouble (juce::VtFftProcessor* engineToFollow = nullptr, bool keepRows = true)
        : engine (engineToFollow), recordRows (keepRows)
    {
        // 400 dB spread over 400 rows is one row per dB with 0 dB at row 0, so a level of -60 dB
        // arrives as 60 and dbAt() negates it back to -60.
        setGeometry (-400.0f, 0.0f, 0.0f, 400.0f, 1000.0f); // pixel row = -dB
    }

    void setGeometry (float minLevel, float maxLevel, float top, float height, float bottom)
    {
        geometry = { minLevel, maxLevel, top, height, bottom };
    }

    void prepare (int sampleRate, int fftSize, int numGroups) override
    {
        ++prepareCalls;
        lastSampleRate = sampleRate;
        lastFftSize = fftSize;
        // Every group starts hidden again after a prepare, and a negative count is taken as no
        // groups.
        visible.assign ((size_t) juce::jmax (0, numGroups), false);
    }

    void setGroupVisible (int group, bool isVisible) override
    {
        // Before the first prepare() the list is empty, so any group is refused here and the
        // engine is not told either.
        if (! juce::isPositiveAndBelow (group, (int) visible.size()))
            return;

        visible[(size_t) group] = isVisible;

        if (engine != nullptr)
            engine->setGroupEnabled (group, isVisible);
    }

    void drawFrame (std::vector<juce::AudioBuffer<float>>& frame) override
    {
        ++framesDrawn;
        // This is the address of the caller's frame, whose contents may change after the call;
        // rows holds the copy that stays.
        lastFrame = &frame;

        // Without rows the call is still counted, but copies and allocates nothing here.
        if (! recordRows)
            return;

        rows.resize (frame.size());

        for (size_t g = 0; g < frame.size(); ++g)
        {
            const auto& b = frame[g];
            // The division by four means a buffer of 2N samples: 8192 samples stand for N = 4096
            // and give 2048 bins. A group without channels gets an empty row, so row indices still
            // match group indices.
            const auto n = b.getNumChannels() > 0 ? b.getNumSamples() / 4 : 0; // N/2 bins
            rows[g].assign ((size_t) n, 0.0f);

            // Channel 0 alone is copied; a test that needs another channel has to look through
            // lastFrame.
            if (n > 0)
                std::copy (b.getReadPointer (0), b.getReadPointer (0) + n, rows[g].begin());
        }
    }

    Geometry getGeometry() const noexcept override
    {
        juce::SpinLock::ScopedLockType lock (geometryLock); // test double only
        return geometry;
    }

    /** dB of a bin in the last drawn frame, with the default geometry. */
    float dbAt (size_t group, int bin) const { return -rows[group][(size_t) bin]; }

    juce::VtFftProcessor* engine = nullptr;
    bool recordRows = true;
    int prepareCalls = 0, lastSampleRate = 0, lastFftSize = 0, framesDrawn = 0;
    std::vector<bool> visible;
    std::vector<juce::AudioBuffer<float>>* lastFrame = nullptr;
    std::vector<std::vector<float>> rows;

private:
    mutable juce::SpinLock geometryLock;
    Geometry geometry;
};

/** An engine whose thread idles, so a test runs the analysis loop by hand. */
class FftManualEngine : public juce::VtFftProcessor
{
public:
    // The thread runs this class's run(), so it has to end before this part of the object is gone;
    // the base destructor would be too late.
    ~FftManualEngine() override { stopAnalysisThread(); }

    using VtFftProcessor::analysisStep;
    using VtFftProcessor::getAssembledFrames;
    using VtFftProcessor::StepResult;

    /** Runs the loop until it has nothing to do; returns the hops processed. */
    int drain()
    {
        int hops = 0;

        // The first result other than processed ends the loop, whatever its reason, and is not
        // counted.
        while (analysisStep() == StepResult::processed)
            ++hops;

        return hops;
    }

protected:
    void run() override
    {
        // The thread just sleeps in slices of up to 5 ms until told to exit, so it makes no
        // analysis step that could race with the test's own.
        while (! threadShouldExit())
            wait (5);
    }
};

/** A plot with a constant curve that counts its instances and calls. */
class FftCountingPlot : public juce::VtFilterSpectralPlot
{
public:
    explicit FftCountingPlot (float curveDb = 0.0f) : VtFilterSpectralPlot (0), db (curveDb) { ++alive; }
    ~FftCountingPlot() override { --alive; }

    int computeResponse (double, int fftSize, std::vector<juce::MemoryBlock>& c, std::vector<juce::MemoryBlock>& e) override
    {
        // Each block is sized to half the FFT size in floats, so 4096 gives 2048 floats or 8192
        // bytes. Only newly added bytes are zeroed; a block that already has the size keeps its
        // contents.
        ++computeCalls;

        for (auto& b : c) b.setSize ((size_t) fftSize / 2 * sizeof (float), true);
        for (auto& b : e) b.setSize ((size_t) fftSize / 2 * sizeof (float), true);

        return fftSize / 2;
    }

    void finaliseCurves (std::vector<juce::MemoryBlock>& c, std::vector<juce::MemoryBlock>&) override
    {
        ++finaliseCalls;

        // The level is read anew for each block, so a test may change db between calls; the second
        // set of blocks stays as it was.
        for (auto& b : c)
            juce::FloatVectorOperations::fill (static_cast<float*> (b.getData()), db.load(), (int) (b.getSize() / sizeof (float)));
    }

    // Shared by all instances, so a test can tell whether every plot it handed over has been
    // destroyed.
    static inline std::atomic<int> alive { 0 };
    std::atomic<float> db;
    std::atomic<int> computeCalls { 0 }, finaliseCalls { 0 };
};

inline juce::VtFftProcessor::ChannelLayout fftLayout (std::vector<int> channelsPerGroup, int sampleRate = 48000, int maxBlock = 512)
{
    juce::VtFftProcessor::ChannelLayout layout;

    for (size_t g = 0; g < channelsPerGroup.size(); ++g)
        layout.groups.push_back ({ g == 0, channelsPerGroup[g], true });

    layout.sampleRate = sampleRate;
    layout.maxBlockSize = maxBlock;
    return layout;
}

/** Pushes `total` samples of signal (t, group, channel) in blocks of `block`. */
inline void fftPush (juce::VtFftProcessor& engine, std::vector<juce::AudioBuffer<float>>& buffers, int total, int block,
                     juce::int64& t, const std::function<float (juce::int64, int, int)>& signal)
{
    for (int done = 0; done < total;)
    {
        // The last block is cut to what is left: 1200 samples in blocks of 512 go out as 512, 512
        // and 176.
        const auto n = juce::jmin (block, total - done);

        for (size_t g = 0; g < buffers.size(); ++g)
            for (int c = 0; c < buffers[g].getNumChannels(); ++c)
                for (int i = 0; i < juce::jmin (n, buffers[g].getNumSamples()); ++i)
                    buffers[g].setSample (c, i, signal (t + i, (int) g, c));

        engine.pushAudio (buffers, n);
        // t moves on once per block, after all groups and channels have been filled from the same
        // position.
        t += n;
        done += n;
    }
}

inline float fftSine (juce::int64 t, double bin, int fftSize, float amplitude = 1.0f)
{
    // A whole bin number fits whole cycles into the FFT size: bin 64 of 4096 has a period of 64
    // samples, so t = 16 is a quarter cycle and returns the full amplitude.
    return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * bin * (double) t / fftSize);
}

} // namespace kvqtest
