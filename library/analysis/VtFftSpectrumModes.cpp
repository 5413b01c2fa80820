// See the channel passes below.
#ifdef __clang__
#pragma clang fp contract(off)
#endif

#include "library/analysis/VtFftSpectrumModes.h"
#include "library/analysis/VtFastPowerToDb.h"
#include "library/analysis/VtFftFrameHelpers.h"

#include <algorithm>
#include <cmath>

namespace juce
{

namespace
{
// Bin k is the pair at 2k and 2k + 1. It goes to dB by its squared magnitude, so no square root is
// taken. The arrays must not overlap, as __restrict promises the compiler.
forcedinline void powersToDb (const float* __restrict complexBins, float* __restrict db, int numBins) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        const auto re = complexBins[2 * k];
        const auto im = complexBins[2 * k + 1];
        db[k] = vtFastPowerToDb (re * re + im * im, VtFftSpectrumModes::silenceDb);
    }
}

/** Pixel row of a level: min (dB * scale + offset, bottom). */
struct RowMapping
{
    // scale is negative, so higher levels get smaller rows; offset is the row of 0 dB. With top
    // 10, height 400 and levels from -100 to 0, scale is -4 and offset 10, so -50 dB lands on row
    // 210. Only the bottom is clamped: a level above the maximum gives a row above top.
    float scale, offset, bottom;
};

/** Bin powers (interleaved complex bins) to pixel rows, with a plot's curve (dB,
    curveCount valid entries) added on the way: one pass over the bins instead
    of one per step. */
forcedinline void binsToRowsImpl (const float* bins, float* __restrict rows, int numBins, const float* curve,
                                  int curveCount, RowMapping map) noexcept
{
    // The dB values pass through a small stack block, so the three loops work on the same few
    // cache lines and still vectorise one by one.
    constexpr int blockSize = 256;
    float block[blockSize];

    for (int start = 0; start < numBins; start += blockSize)
    {
        const auto count = jmin (blockSize, numBins - start);
        powersToDb (bins + 2 * start, block, count);

        // The curve may end inside a block or before it: with 300 entries, the block at 256 gets
        // 44 of them and the block at 512 gets none. A null curve comes with a count of 0 and so
        // is never read.
        const auto curved = jlimit (0, count, curveCount - start);

        for (int k = 0; k < curved; ++k)
            block[k] += curve[start + k];

        for (int k = 0; k < count; ++k)
        {
            const auto row = block[k] * map.scale + map.offset;
            rows[start + k] = row < map.bottom ? row : map.bottom; // as SSE's min: a NaN row reads bottom
        }
    }
}

/** One channel's (or a channel pair's) way from samples to pixel rows. */
struct ChannelJob
{
    float* work;     // 2N entries: the windowed frame, then its transform
    float* rows;     // N/2 pixel rows
    const float* x0; // N samples
    const float* x1; // N samples to add or subtract, or nullptr
    float x1Sign;    // +1 sum, -1 difference
    const float* window;
    int windowLength; // at most N; samples past it are taken unwindowed
    // Transform length. The transform fft points to must have been made for this size.
    int n;
    dsp::FFT* fft;
    const float* curve; // curveCount entries of dB, or nullptr
    int curveCount;
    bool mapped; // false: an empty or broken level range, every row on the floor line
    RowMapping map;
};

/** Window (and mix), transform, rows: the loops are plain so that each wide path
    compiles them at its own width. */
forcedinline void analyseChannelImpl (const ChannelJob& job) noexcept
{
    auto* __restrict y = job.work;
    const auto* __restrict x0 = job.x0;
    const auto* __restrict w = job.window;
    const auto n = job.n;

    if (job.x1 == nullptr)
    {
        for (int i = 0; i < job.windowLength; ++i)
            y[i] = x0[i] * w[i];

        for (int i = job.windowLength; i < n; ++i)
            y[i] = x0[i];
    }
    else
    {
        const auto* __restrict x1 = job.x1;

        // The sign is tested once, outside the loops, which leaves each loop free of branches.
        if (job.x1Sign < 0.0f)
            for (int i = 0; i < n; ++i)
                y[i] = x0[i] - x1[i];
        else
            for (int i = 0; i < n; ++i)
                y[i] = x0[i] + x1[i];

        for (int i = 0; i < job.windowLength; ++i)
            y[i] *= w[i];
    }

    // The transform runs in place: it takes the first N floats and leaves interleaved complex
    // bins, which is why work needs 2N. What an earlier channel left in the upper half is not used
    // as input. The flag skips the negative frequencies, which binsToRowsImpl does not read.
    job.fft->performRealOnlyForwardTransform (y, true);

    if (job.mapped)
        binsToRowsImpl (y, job.rows, n / 2, job.curve, job.curveCount, job.map);
    else
        std::fill (job.rows, job.rows + n / 2, job.map.bottom);
}

// Outside the transform the pass spends its time on the logarithm, so it runs
// 16 or 8 bins at a time where the machine can. Contraction stays off (for
// clang from the top of this file, over the headers it includes): the wider
// instruction sets bring fused multiply-adds, which would round unlike the
// generic path, and every path must give the same rows.
#if defined(__x86_64__) && defined(__clang__)
#define VT_WIDE_CHANNEL_PASS(isa) __attribute__ ((target (isa)))
#define VT_WIDEST_ISA "avx512f"
#elif defined(__x86_64__) && defined(__GNUC__)
#define VT_WIDE_CHANNEL_PASS(isa) __attribute__ ((target (isa), optimize ("fp-contract=off")))
// Without the width preference GCC may settle for 256-bit vectors even with AVX-512 enabled.
#define VT_WIDEST_ISA "avx512f,prefer-vector-width=512"
#endif

#ifdef VT_WIDE_CHANNEL_PASS
// The body is force-inlined so that it is compiled with this function's instruction set. Call this
// only after the CPU check in pickChannelPass; on a machine without these instructions it would
// crash.
VT_WIDE_CHANNEL_PASS (VT_WIDEST_ISA)
void analyseChannelAvx512 (const ChannelJob& job) noexcept
{
    analyseChannelImpl (job);
}

VT_WIDE_CHANNEL_PASS ("avx2")
void analyseChannelAvx2 (const ChannelJob& job) noexcept
{
    analyseChannelImpl (job);
}
#endif

void analyseChannelGeneric (const ChannelJob& job) noexcept
{
    analyseChannelImpl (job);
}

using ChannelPass = void (*) (const ChannelJob&) noexcept;

// Tries the widest set first, since a machine with AVX-512 also reports AVX2. On other compilers
// or processors the generic pass is all there is.
ChannelPass pickChannelPass() noexcept
{
#ifdef VT_WIDE_CHANNEL_PASS
    // Fills in the CPU data the queries below read, even if this runs before the runtime's own
    // constructors.
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx512f"))
        return analyseChannelAvx512;

    if (__builtin_cpu_supports ("avx2"))
        return analyseChannelAvx2;
#endif

    return analyseChannelGeneric;
}

void analyseChannel (const ChannelJob& job) noexcept
{
    // Picked on the first call and kept; initialisation of a local static is thread-safe. Later
    // channels pay only for an indirect call.
    static const auto pass = pickChannelPass();
    pass (job);
}

void sizeAndClear (std::vector<AudioBuffer<float>>& list, size_t numGroups, int channels, int samples)
{
    list.resize (numGroups);

    for (auto& b : list)
    {
        // setSize alone does not promise zeroed samples, hence the clear.
        b.setSize (channels, samples);
        b.clear();
    }
}
}

// fftSize must be a power of two because the transform takes the rounded log2 as its order: 2048
// gives 11, while 3000 would give 12, a 4096-point transform over a 6000-float buffer. The windows
// and statistics buffers are not touched here, so setWindow and sizeStatistics have to follow.
void VtFftSpectrumModes::setSize (int fftSize)
{
    size = fftSize;
    fft = std::make_unique<dsp::FFT> (roundToInt (std::log2 ((double) fftSize)));
    transformWork.assign ((size_t) jmax (0, 2 * fftSize), 0.0f);
}

void VtFftSpectrumModes::setWindow (int windowType)
{
    const auto n = jmax (0, size);
    windowTable.resize ((size_t) n);
    // A type outside JUCE's list is clamped to the nearest valid one.
    fillWindowSummingToSize (windowTable.data(), n,
                             jlimit (0, (int) dsp::WindowingFunction<float>::numWindowingMethods - 1, windowType));

    singleWindow.resize ((size_t) n);
    combinedWindow.resize ((size_t) n);
    // The window sums to N, so a sine of amplitude 1 centred on a bin peaks at N/2, and 2/N brings
    // it to 1, or 0 dB. Half of that for a pair makes the sum of two identical channels read like
    // one of them alone.
    FloatVectorOperations::copyWithMultiply (singleWindow.data(), windowTable.data(), 2.0f / (float) n, n);
    FloatVectorOperations::copyWithMultiply (combinedWindow.data(), windowTable.data(), 1.0f / (float) n, n);
}

//==============================================================================
void VtFftSpectrumModes::analyse (float* y, const float* x0, const float* x1, Mix mix,
                                  const VtFilterSpectralPlot* plot, int curveChannel,
                                  const VtFftChartBuilderInterface::Geometry& geometry) noexcept
{
    // Scaled by 2/N alone, by 1/N for a sum or difference.
    const auto& window = mix == Mix::single ? singleWindow : combinedWindow;
    const auto* curve = plot != nullptr ? plot->getCurve (curveChannel) : nullptr;
    const auto range = geometry.maxLevel - geometry.minLevel;
    // A zero range would divide by zero below, and a NaN or infinite one would spoil the rows.
    const auto mapped = range != 0.0f && std::isfinite (range);
    const auto pixelsPerDb = mapped ? geometry.height / range : 0.0f;

    ChannelJob job;
    job.work = transformWork.data();
    job.rows = y;
    job.x0 = x0;
    job.x1 = mix == Mix::single ? nullptr : x1;
    job.x1Sign = mix == Mix::difference ? -1.0f : 1.0f;
    job.window = window.data();
    // Guards against reading past a window table shorter than the frame.
    job.windowLength = jmin (size, (int) window.size());
    job.n = size;
    job.fft = fft.get();
    job.curve = curve;
    job.curveCount = curve != nullptr ? plot->getNumValidValues (curveChannel) : 0;
    job.mapped = mapped;
    // Puts minLevel on row top + height and maxLevel on top.
    job.map = { -pixelsPerDb, geometry.top + geometry.height + geometry.minLevel * pixelsPerDb, geometry.bottom };
    analyseChannel (job);
}

// Returns false without a transform, or once a usable group meets a mode the switch does not list,
// stereoStatistics included. Groups that are skipped keep their old rows and do not make the
// result false.
bool VtFftSpectrumModes::analyseGroups (BufferList& out, const BufferList& in, int mode,
                                        const VtFftChartBuilderInterface::Geometry& geometry, const Groups& groups) noexcept
{
    if (fft == nullptr)
        return false;

    const auto n = size;
    const auto numGroups = std::min ({ (int) out.size(), (int) in.size(), groups.count });

    for (int g = 0; g < numGroups; ++g)
    {
        if (! groups.isEnabled (g))
            continue;

        auto& o = out[(size_t) g];
        const auto& x = in[(size_t) g];
        const auto channels = jmin (o.getNumChannels(), x.getNumChannels());

        // Rows fill only N/2 samples, yet an output buffer of fewer than 2N is passed over.
        if (channels == 0 || o.getNumSamples() < 2 * n || x.getNumSamples() < n)
            continue;

        const auto* plot = groups.plots != nullptr ? groups.plots->get (g) : nullptr;
        auto* y = o.getWritePointer (0);
        // Counts the leading channels that hold rows; the loop after the switch clears the others.
        int written = 1;

        switch (mode)
        {
            case loudestChannel:
                // Each channel is drawn with its own curve before the minimum is taken, so the
                // curves influence which channel wins. Rows 210 and 130 give 130 in channel 0; the
                // other channels keep their own rows.
                for (int i = 0; i < channels; ++i)
                    analyse (o.getWritePointer (i), x.getReadPointer (i), nullptr, Mix::single, plot, i, geometry);

                // Smaller pixel rows are higher levels.
                for (int i = 1; i < channels; ++i)
                    FloatVectorOperations::min (y, y, o.getReadPointer (i), n / 2);

                written = channels;
                break;

            case leftChannel:
                analyse (y, x.getReadPointer (0), nullptr, Mix::single, plot, 0, geometry);
                break;

            case rightChannel:
                // A mono group falls back to its only channel, along with that channel's curve.
                if (channels >= 2)
                    analyse (y, x.getReadPointer (1), nullptr, Mix::single, plot, 1, geometry);
                else
                    analyse (y, x.getReadPointer (0), nullptr, Mix::single, plot, 0, geometry);
                break;

            case sumOfChannels:
                if (channels >= 2)
                    analyse (y, x.getReadPointer (0), x.getReadPointer (1), Mix::sum, plot, 0, geometry);
                else
                    analyse (y, x.getReadPointer (0), nullptr, Mix::single, plot, 0, geometry);
                break;

            case differenceOfChannels:
                if (channels >= 2)
                {
                    // The difference takes the curve of channel 1, whereas the sum takes that of
                    // channel 0.
                    analyse (y, x.getReadPointer (0), x.getReadPointer (1), Mix::difference, plot, 1, geometry);
                }
                else
                {
                    // One channel has nothing to be subtracted from, so the group shows the floor
                    // line, with zeros after the rows.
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

//==============================================================================
bool VtFftSpectrumModes::publishStatistics (int set, const BufferList& in, const Groups& groups) noexcept
{
    if (fft == nullptr)
        return false;

    const auto n = size;
    const auto numBins = n / 2;
    // accumulators[0] stands for all three lists, which are always sized together.
    const auto numGroups = std::min ({ (int) in.size(), groups.count, (int) work.size(), (int) accumulators[0].size() });
    bool anyPublished = false;

    for (int g = 0; g < numGroups; ++g)
    {
        if (! groups.isEnabled (g))
            continue;

        const auto& x = in[(size_t) g];
        auto& w2 = work[(size_t) g];

        if (x.getNumChannels() < 2 || w2.getNumSamples() < 2 * n || accumulators[0][(size_t) g].getNumSamples() < numBins)
            continue;

        for (int m = 0; m < 2; ++m)
        {
            auto* w = w2.getWritePointer (m);
            // Cleared in full first, because the product below covers only as many samples as the
            // window has.
            FloatVectorOperations::clear (w, 2 * n);
            FloatVectorOperations::multiply (w, x.getReadPointer (m), combinedWindow.data(), jmin (n, (int) combinedWindow.size()));
            fft->performRealOnlyForwardTransform (w, true);
        }

        const auto* l = w2.getReadPointer (0);
        const auto* r = w2.getReadPointer (1);
        auto* cross = accumulators[0][(size_t) g].getWritePointer (0);
        auto* leftPower = accumulators[1][(size_t) g].getWritePointer (0);
        auto* rightPower = accumulators[2][(size_t) g].getWritePointer (0);

        // Bin 0 (DC) is left out and the rest move down by one. For N = 2048, bins 1 to 1022 fill
        // entries 0 to 1021, and the last two entries stay zero.
        for (int k = 1; k <= numBins - 2; ++k)
        {
            const auto lr = l[2 * k], li = l[2 * k + 1];
            const auto rr = r[2 * k], ri = r[2 * k + 1];
            // Real part of left times conjugate right: positive for content in phase, negative for
            // opposite phase. For identical channels it equals both powers.
            cross[k - 1] += lr * rr + li * ri;
            leftPower[k - 1] += lr * lr + li * li;
            rightPower[k - 1] += rr * rr + ri * ri;
        }

        // Every frame is published: whoever shows the statistics averages them.
        for (size_t i = 0; i < 3; ++i)
        {
            // Written directly into the given set, so passing the published one would change
            // buffers a reader may be using. Groups skipped above keep what the set held before.
            auto& target = sets[(size_t) set][i][(size_t) g];
            target.copyFrom (0, 0, accumulators[i][(size_t) g], 0, 0, numBins);
            accumulators[i][(size_t) g].clear();
        }

        anyPublished = true;
    }

    // Stored after the copies with release order; the acquire load in getPublishedStatistics then
    // sees finished buffers. If no group qualified, the earlier set stays published.
    if (anyPublished)
        publishedSet.store (set, std::memory_order_release);

    return anyPublished;
}

// Entries added here are empty buffers, which publishStatistics skips by their length until
// sizeStatistics gives them room.
void VtFftSpectrumModes::sizeGroupLists (int numGroups)
{
    const auto count = (size_t) jmax (0, numGroups);

    for (auto& set : sets)
        for (auto& list : set)
            list.resize (count);

    for (auto& list : accumulators)
        list.resize (count);

    work.resize (count);
}

// Depends on size, so it comes after setSize. It also zeroes the published set, whose index stays
// as it was.
void VtFftSpectrumModes::sizeStatistics (int numGroups)
{
    const auto count = (size_t) jmax (0, numGroups);

    for (auto& set : sets)
        for (auto& list : set)
            sizeAndClear (list, count, 1, size / 2);

    for (auto& list : accumulators)
        sizeAndClear (list, count, 1, size / 2);

    sizeAndClear (work, count, 2, 2 * size);
}

void VtFftSpectrumModes::zeroStatistics (bool includingPublished) noexcept
{
    const auto published = publishedSet.load();

    // Before the first publication the index is -1 and matches neither set, so both are cleared
    // whatever the flag says. With set 1 published and the flag false, only set 0 is.
    for (int set = 0; set < 2; ++set)
        if (includingPublished || set != published)
            for (auto& list : sets[(size_t) set])
                for (auto& b : list)
                    b.clear();

    for (auto& list : accumulators)
        for (auto& b : list)
            b.clear();

    for (auto& b : work)
        b.clear();
}

void VtFftSpectrumModes::clearPublishedStatistics() noexcept
{
    const auto published = publishedSet.load();

    // A negative index means nothing has been published and must not reach the array.
    if (published >= 0)
        for (auto& list : sets[(size_t) published])
            for (auto& b : list)
                b.clear();
}

VtFftSpectrumModes::Statistics VtFftSpectrumModes::getPublishedStatistics() const noexcept
{
    const auto set = publishedSet.load (std::memory_order_acquire);

    if (set < 0)
        return {};

    const auto& s = sets[(size_t) set];
    // These point into the live lists and are not copies: their contents change when this set is
    // next written, cleared or resized.
    return { &s[0], &s[1], &s[2] };
}

} // namespace juce
