#pragma once

#include <JuceHeader.h>
#include "library/analysis/VtFftChartBuilderInterface.h"
#include "library/analysis/VtFftPlotSlots.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace juce
{

/** What the analysis engine makes of one frame per channel group: pixel rows of
    a spectrum (loudest channel, left, right, sum, difference), or stereo
    statistics (cross spectrum and both powers) in two sets that alternate.

    Sized and windowed while no analysis runs; the passes belong to the analysis
    thread. The published statistics set is read by the message thread.
*/
class VtFftSpectrumModes
{
public:
    using BufferList = std::vector<AudioBuffer<float>>;

    enum Mode
    {
        loudestChannel = 0,
        leftChannel,
        rightChannel,
        sumOfChannels,
        differenceOfChannels,
        stereoStatistics,
        numModes
    };

    static constexpr float silenceDb = -400.0f;

    /** The channel groups a pass looks at: their count, their enabled flags and plots. */
    struct Groups
    {
        int count = 0;
        const std::atomic<bool>* enabled = nullptr;
        const VtFftPlotSlots* plots = nullptr;

        bool isEnabled (int g) const noexcept { return enabled[g].load(); }
    };

    /** Statistics last published, one (1 x N/2) buffer per group in each list. */
    struct Statistics
    {
        const BufferList* crossSpectrum = nullptr;
        const BufferList* leftPower = nullptr;
        const BufferList* rightPower = nullptr;
    };

    void setSize (int fftSize);
    int getSize() const noexcept { return size; }
    bool hasTransform() const noexcept { return fft != nullptr; }

    /** The window scaled to sum to N, and its copies times 2/N and 1/N. */
    void setWindow (int windowType);
    const std::vector<float>& getWindowTable() const noexcept { return windowTable; }

    /** One spectrum mode (not stereoStatistics) into the pixel rows of out. */
    bool analyseGroups (BufferList& out, const BufferList& in, int mode,
                        const VtFftChartBuilderInterface::Geometry&, const Groups&) noexcept;

    /** Adds the statistics of each enabled stereo group, copies them into the set
        and publishes it; false when no group was stereo and enabled. */
    bool publishStatistics (int set, const BufferList& in, const Groups&) noexcept;

    /** One entry per group in every statistics list; buffers keep their sizes. */
    void sizeGroupLists (int numGroups);
    void sizeStatistics (int numGroups);
    void zeroStatistics (bool includingPublished) noexcept;
    void clearPublishedStatistics() noexcept;
    int getPublishedSet() const noexcept { return publishedSet.load(); }
    Statistics getPublishedStatistics() const noexcept;

private:
    enum class Mix
    {
        single,
        sum,
        difference
    };

    void analyse (float* y, const float* x0, const float* x1, Mix, const VtFilterSpectralPlot*, int curveChannel,
                  const VtFftChartBuilderInterface::Geometry&) noexcept;

    int size = 0;
    std::unique_ptr<dsp::FFT> fft;
    std::vector<float> windowTable, singleWindow, combinedWindow;
    std::vector<float> transformWork; // 2N, every spectrum channel's in turn: it stays in cache

    std::array<std::array<BufferList, 3>, 2> sets; // [set][cross, left, right]
    std::atomic<int> publishedSet { -1 };
    std::array<BufferList, 3> accumulators;
    BufferList work;
};

} // namespace juce
