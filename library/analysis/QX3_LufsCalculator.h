#pragma once

#include "library/analysis/KWeightingFilter.h"
#include "library/analysis/MovingAverage.h"
#include "library/analysis/VtFifoRegions.h"
#include "library/analysis/VtMeterHistory.h"
#include "library/processor/VtClock.h"

#include <atomic>
#include <map>
#include <vector>

namespace juce
{

/** A loudness meter: momentary (400 ms) and short-term (3 s) loudness, the
    gated integrated loudness and the loudness range, measured in 100 ms steps
    on its own thread from audio the audio thread pushes through a lock-free
    FIFO. The signal is K-weighted once per channel, in sample order, before
    any energy is summed.

    prepare before the thread starts; push from the audio thread (copies only,
    never signals: the thread looks for ready steps every 100 ms, or at once
    after wake()). Results are atomics that any thread may read.
*/
class QX3_LufsCalculator : public Thread
{
public:
    static constexpr int maxChannels = 5;
    static constexpr float silenceLufs = -300.0f;
    static constexpr float noRange = -1.0f;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;

    /** The gated accumulation of block loudness behind the integrated loudness. */
    class IntegratedLufsContainer
    {
    public:
        virtual ~IntegratedLufsContainer();
        /** Adds one block's channel-weighted mean-square power; returns the
            integrated loudness in LUFS (-300 until a block passes both gates). */
        virtual double addBlock (const double& power);

        void reset (int gateTenths);

        int histogramFloor = -700;
        int maxBlockLoudness = -3001;
        double gatedPowerSum = 0.0;
        int gatedBlockCount = 0;
        std::map<int, int> histogram;
        int absoluteGate = -700;
        int relativeGate = -3001;

    protected:
        /** Gates the block and bins it; returns its loudness in tenths of LU. */
        int accumulate (double power, double relativeGateLu);
        /** The lowest bin that counts: above both gates. */
        int lowestCountingBin() const noexcept { return jmax (relativeGate, absoluteGate + 1); }
    };

    /** The same accumulation of short-term loudness, giving the loudness range. */
    class LoudnessRangeContainer : public IntegratedLufsContainer
    {
    public:
        /** Returns the loudness range in LU, or -1 while no block lies above
            the relative gate. */
        double addBlock (const double& power) override;
    };

    QX3_LufsCalculator();
    ~QX3_LufsCalculator() override;

    /** Sizes everything for 1 to 5 channels at minSampleRate to maxSampleRate;
        returns false (changing nothing) otherwise: outside those rates the
        K-weighting's redesign is unstable or meaningless. Not while running. */
    bool prepare (double sampleRate, int maxBlockSize, int numChannels);

    /** Copies the block into the FIFO; what does not fit is dropped. */
    void push (const AudioBuffer<float>& block) noexcept;
    void wake() { dataReady.signal(); }

    /** One wake-up of the thread: notes the time without data, or runs every
        ready step. Returns the steps run. */
    int pollFifo();

    void run() override;

    void setLimitCounting (bool enabled, double lowerLimitLufs, double upperLimitLufs);
    void setClock (const VtClock& newClock);

    float getMomentaryLufs() const noexcept { return momentaryLufs.load(); }
    float getShortTermLufs() const noexcept { return shortTermLufs.load(); }
    float getIntegratedLufs() const noexcept { return integratedLufs.load(); }
    float getLoudnessRange() const noexcept { return loudnessRange.load(); }
    int getBelowLimitCount() const noexcept { return belowLimitCount.load(); }
    int getAboveLimitCount() const noexcept { return aboveLimitCount.load(); }
    double getMsWithoutData() const noexcept { return msWithoutData.load(); }
    int getHopSize() const noexcept { return hopSize; }

    /** Loudness of a mean-square power, floored at -300 LUFS. */
    static double loudnessOf (double power) noexcept;
    /** A loudness in tenths of LU, rounded half to even; held within a range
        an int can take (NaN reads as the floor). */
    static int tenthsOf (double lufs) noexcept;

private:
    std::vector<MovingAverage> momentaryHistories, shortTermHistories;
    IntegratedLufsContainer integrated;
    LoudnessRangeContainer range;
    WaitableEvent dataReady;
    AbstractFifo fifo { 1 };
    std::vector<KWeightingFilter> kFilters;
    AudioBuffer<float> fifoBuffer, hopBuffer;
    std::atomic<bool> fifoSilent { true };
    VtMeterHistory window;

    bool rangeCountEnabled = false;
    double lowerLimit = -100.0, upperLimit = 0.0;
    std::atomic<int> belowLimitCount { 0 }, aboveLimitCount { 0 };
    int hopSize = 0, windowLength = 0, numChannels = 0;
    int stepCount = 0;

    std::atomic<float> momentaryLufs { silenceLufs }, shortTermLufs { silenceLufs },
        integratedLufs { silenceLufs }, loudnessRange { noRange };
    double lastTimeMs = 0.0;
    std::atomic<double> msWithoutData { 0.0 };
    const VtClock* clock = &VtClock::monotonic();

    void step();
    void weightHop (const VtFifoRegions& hop) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX3_LufsCalculator)
};

} // namespace juce
