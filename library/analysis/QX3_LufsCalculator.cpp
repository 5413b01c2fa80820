/*
 * Turns pushed audio into loudness figures in hops of a tenth of a second. push() fills the FIFO
 * on the audio thread, while run() polls it and lets step() take one hop at a time: weight it, add
 * it to the window, sum its energy per channel, then update the short averages and the two gated
 * containers. The containers keep histograms in tenths of LU, because their gate moves and older
 * blocks must be judged again. prepare() sizes and clears all of this state, so it has to finish
 * before the thread runs.
 */
#include "library/analysis/QX3_LufsCalculator.h"
#include "library/analysis/VT_DspProcessor.h"

#include <cmath>

namespace juce
{

namespace
{
// The power whose loudness is exactly -300 LUFS.
constexpr double powerFloor = 1.1724653045822945e-30;

// Channel weights for L, R, C, Ls, Rs.
constexpr float channelWeights[QX3_LufsCalculator::maxChannels] = { 1.0f, 1.0f, 1.0f, 1.41f, 1.41f };

// The mean power of the bins from `first` up, each bin standing for the
// loudness of its key; 0 blocks when none counts.
double meanBinPower (const std::map<int, int>& histogram, int first, int& blocks)
{
    double total = 0.0;
    blocks = 0;

    for (auto it = histogram.lower_bound (first); it != histogram.end(); ++it)
    {
        if (it->second <= 0)
            continue;

        blocks += it->second;
        // Bin -230 stands for -23.0 LUFS and so for a power of 10^-2.2309, about 0.00588.
        const auto lufs = (float) it->first / 10.0f;
        const auto power = std::pow (10.0f, (lufs + 0.691f) * 0.1f);
        total += (double) ((float) it->second * power);
    }

    // Avoids dividing by zero; callers tell an empty result by the block count, not by the mean.
    return blocks > 0 ? total / blocks : 0.0;
}
}

//==============================================================================
double QX3_LufsCalculator::loudnessOf (double power) noexcept
{
    // Written so that a NaN lands on the floor.
    return 10.0 * std::log10 (power > powerFloor ? power : powerFloor) - 0.691;
}

int QX3_LufsCalculator::tenthsOf (double lufs) noexcept
{
    // Far beyond any loudness a float signal has, and far inside int.
    constexpr double limit = 1.0e6;
    const auto tenths = 10.0 * lufs;

    // The negated comparison is also true for NaN, which would slip through a plain "tenths <=
    // -limit".
    if (! (tenths > -limit))
        return (int) -limit;

    // The cap comes before rounding because roundHalfEven() gives 0 for a value int cannot hold,
    // and infinity would then read as 0 LUFS.
    return VT_DspProcessor::roundHalfEven (tenths < limit ? tenths : limit);
}

//==============================================================================
QX3_LufsCalculator::IntegratedLufsContainer::~IntegratedLufsContainer()
{
    histogram.clear();
}

void QX3_LufsCalculator::IntegratedLufsContainer::reset (int gateTenths)
{
    histogramFloor = absoluteGate = gateTenths;
    // One tenth below the -3000 that loudnessOf() can give at its floor. The two being equal marks
    // that no block has passed the absolute gate yet.
    maxBlockLoudness = relativeGate = -3001;
    gatedPowerSum = 0.0;
    gatedBlockCount = 0;
    histogram.clear();
}

int QX3_LufsCalculator::IntegratedLufsContainer::accumulate (double power, double relativeGateLu)
{
    const auto block = tenthsOf (loudnessOf (power));

    // The gate is exclusive: with -700, a block at exactly -70.0 LUFS is left out and one at -69.9
    // counts.
    if (block > absoluteGate)
    {
        maxBlockLoudness = jmax (maxBlockLoudness, block);
        gatedPowerSum += power;
        ++gatedBlockCount;
        // The relative gate follows the mean power of all blocks past the absolute gate, not the
        // mean of their loudness. A mean of -20.0 LUFS with 10 LU gives -300. The count is at
        // least 1 here.
        relativeGate = tenthsOf (10.0 * std::log10 (gatedPowerSum / gatedBlockCount) - 0.691 - relativeGateLu);
    }

    if (block > histogramFloor)
        ++histogram[block];

    return block;
}

double QX3_LufsCalculator::IntegratedLufsContainer::addBlock (const double& power)
{
    accumulate (power, 10.0);

    // False only until a block passes the absolute gate: a mean is never louder than its loudest
    // block, so from then on the gate lies about 10 LU below the maximum.
    if (relativeGate < maxBlockLoudness)
    {
        int blocks = 0;
        // Summed afresh for each block, since a shift of the relative gate can bring old bins back
        // in or shut them out.
        const auto mean = meanBinPower (histogram, lowestCountingBin(), blocks);

        if (blocks >= 1)
            return jmax ((double) silenceLufs, loudnessOf (mean));
    }

    return silenceLufs;
}

double QX3_LufsCalculator::LoudnessRangeContainer::addBlock (const double& power)
{
    accumulate (power, 20.0);

    if (relativeGate >= maxBlockLoudness)
        return noRange;

    const auto first = lowestCountingBin();
    double counted = 0.0;

    for (auto it = histogram.lower_bound (first); it != histogram.end(); ++it)
        counted += it->second;

    // The 10th percentile from below, the 95th from above.
    double low = silenceLufs, running = 0.0;

    for (auto it = histogram.lower_bound (first); it != histogram.end(); ++it)
    {
        running += it->second;

        // With 100 counted blocks this stops at the bin holding the 11th quietest, and the loop
        // from above at the bin holding the 6th loudest.
        if (running > 0.1 * counted)
        {
            low = it->first * 0.1;
            break;
        }
    }

    running = 0.0;

    for (auto it = histogram.rbegin(); it != histogram.rend() && it->first >= first; ++it)
    {
        running += it->second;

        if (running > 0.5 * (0.1 * counted))
            return it->first * 0.1 - low;
    }

    return -301.0 - low;
}

//==============================================================================
QX3_LufsCalculator::QX3_LufsCalculator() : Thread ("LUFS Calculator") {}

QX3_LufsCalculator::~QX3_LufsCalculator()
{
    // The exit flag goes up before the signal, so a waiting thread wakes at once and finds it set.
    // The -1 then waits without a time limit, as the members the thread uses are destroyed next.
    signalThreadShouldExit();
    dataReady.signal();
    stopThread (-1);
}

bool QX3_LufsCalculator::prepare (double sampleRate, int maxBlockSize, int channels)
{
    // Written as a negated range so that a NaN rate is refused too.
    if (! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate) || channels < 1 || channels > maxChannels)
        return false;

    const auto hop = VT_DspProcessor::roundHalfEven (sampleRate / 10.0);

    hopSize = hop;
    windowLength = 4 * hop;
    numChannels = channels;

    // Room for two seconds, or for two blocks or hops if those are longer. The extra sample is
    // there because AbstractFifo keeps one slot free: 48 kHz with blocks of 512 gives 96001, of
    // which 96000 can be filled.
    const auto capacity = jmax (VT_DspProcessor::roundHalfEven (2.0 * sampleRate), 2 * maxBlockSize, 2 * hop) + 1;
    fifo.setTotalSize (capacity);
    fifo.reset();
    fifoBuffer.setSize (channels, capacity, false, false, true);
    fifoBuffer.clear();
    fifoSilent.store (true);

    hopBuffer.setSize (channels, hop, false, false, true);
    hopBuffer.clear();
    window.prepare (channels, windowLength, hop);

    kFilters.resize ((size_t) channels);
    for (auto& f : kFilters)
    {
        f.setSampleRate (sampleRate);
        f.reset();
    }

    momentaryHistories.resize ((size_t) channels);
    shortTermHistories.resize ((size_t) channels);
    // Three earlier hops plus the new one, divided by their samples: at 48 kHz a hop is 4800, so
    // the divisor is 19200 and the result is a mean square over 400 ms.
    for (auto& h : momentaryHistories) h.prepare (3, 4.0 * hop);
    for (auto& h : shortTermHistories) h.prepare (29, 30.0 * hop);

    integrated.reset (-700);
    range.reset (-700);

    momentaryLufs = shortTermLufs = integratedLufs = silenceLufs;
    loudnessRange = noRange;
    belowLimitCount = 0;
    aboveLimitCount = 0;
    stepCount = 0;
    lastTimeMs = clock->nowMs();
    msWithoutData = 0.0;
    return true;
}

void QX3_LufsCalculator::setLimitCounting (bool enabled, double lowerLimitLufs, double upperLimitLufs)
{
    // Counts already made are kept; prepare() sets them to zero.
    rangeCountEnabled = enabled;
    lowerLimit = lowerLimitLufs;
    upperLimit = upperLimitLufs;
}

void QX3_LufsCalculator::setClock (const VtClock& newClock)
{
    clock = &newClock;
    // Taken again so that no elapsed time is worked out between readings of two different clocks.
    lastTimeMs = clock->nowMs();
}

void QX3_LufsCalculator::push (const AudioBuffer<float>& block) noexcept
{
    const auto regions = VtFifoRegions::forWrite (fifo, block.getNumSamples());
    VtFifoCopy::writeBlock (fifoBuffer, fifoSilent, block, numChannels, regions);
    fifo.finishedWrite (regions.total());
}

int QX3_LufsCalculator::pollFifo()
{
    const auto now = clock->nowMs();
    const auto elapsed = now - lastTimeMs;
    lastTimeMs = now;

    // The hop test covers a poll before prepare(): with a hop of 0 the loop below would never end.
    if (hopSize < 1 || fifo.getNumReady() < hopSize)
    {
        msWithoutData.store (msWithoutData.load() + elapsed);
        return 0;
    }

    msWithoutData.store (0.0);
    int steps = 0;

    // Works off the whole backlog, so a late wake-up delays results but skips no hop.
    while (fifo.getNumReady() >= hopSize)
    {
        step();
        ++steps;
    }

    return steps;
}

void QX3_LufsCalculator::run()
{
    // Time between prepare() and the thread's start must not count as time without data.
    lastTimeMs = clock->nowMs();

    while (! threadShouldExit())
    {
        pollFifo();
        dataReady.wait (100);
    }
}

void QX3_LufsCalculator::weightHop (const VtFifoRegions& hop) noexcept
{
    const auto silent = fifoSilent.load (std::memory_order_relaxed);
    auto atRest = true;

    for (auto& f : kFilters)
        atRest = atRest && f.isAtRest();

    // Silent input alone is not enough: filters that still ring have a tail that belongs in the
    // measurement, so they run until each is at rest.
    if (silent && atRest)
    {
        // Also sets the buffer's cleared flag, by which step() passes the hop on as silence.
        // Fetching write pointers on the other path takes the flag away.
        hopBuffer.clear();
        return;
    }

    VtFifoCopy::readRegions (hopBuffer, 0, fifoBuffer, silent, numChannels, hop);

    KWeightingFilter::processChannels (kFilters.data(), hopBuffer.getArrayOfWritePointers(), numChannels, hopSize);
}

void QX3_LufsCalculator::step()
{
    const auto hop = VtFifoRegions::forRead (fifo, hopSize);
    weightHop (hop);
    // Gives the space back to the writer, so it must follow weightHop(), which still reads from
    // the FIFO.
    fifo.finishedRead (hop.total());

    window.writeHop (hopBuffer, hopBuffer.hasBeenCleared(), { 0, hopSize, 0, 0 });
    const auto& newest = window.newest();

    double momentaryPower = 0.0, shortTermPower = 0.0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float energy = 0.0f;

        // The energy of the newest hop, summed in single precision in sample order.
        if (! newest.hasBeenCleared())
            for (auto *s = newest.getReadPointer (ch, windowLength - hopSize), *end = s + hopSize; s != end; ++s)
                energy += *s * *s;

        // A NaN or infinite sample (or a sum past the float range) would stay
        // in the histories and the gates for good: the hop counts as silence.
        // The K-weighting has already started again from silence.
        if (! std::isfinite (energy))
            energy = 0.0f;

        // Pushed even when the energy is 0, since each push also moves the oldest hop out of the
        // average. The channel weight applies to the mean, so the histories hold unweighted
        // energy.
        momentaryPower += momentaryHistories[(size_t) ch].push (energy) * channelWeights[ch];
        shortTermPower += shortTermHistories[(size_t) ch].push (energy) * channelWeights[ch];
    }

    ++stepCount;
    const auto shortTerm = (float) loudnessOf (shortTermPower);
    momentaryLufs = (float) loudnessOf (momentaryPower);
    shortTermLufs = shortTerm;

    // Uses the gate left by the previous step, as addBlock() runs further down. The division drops
    // the tenths toward zero: -245 compares as -24.
    if (rangeCountEnabled && shortTerm > (float) (integrated.relativeGate / 10))
    {
        if (lowerLimit > shortTerm) ++belowLimitCount;
        if (shortTerm > upperLimit) ++aboveLimitCount;
    }

    // Gating starts once a whole momentary (4 steps) or short-term (30 steps)
    // window lies behind, so the ramp-up from silence is never counted.
    if (stepCount >= 4)
        integratedLufs = (float) integrated.addBlock (momentaryPower);

    if (stepCount >= 30)
        loudnessRange = (float) range.addBlock (shortTermPower);
}

} // namespace juce
