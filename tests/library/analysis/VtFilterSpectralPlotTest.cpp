/*
 * Checks how filter curves are computed, flagged for recomputation and added to a spectrum, both
 * through a running engine and on plots used alone. An update lets a plot fill its curves and
 * store the count it reports; an attached plot's request is then picked up by the engine's next
 * analysis pass. The display-side holders follow the same pattern with a dirty flag that is
 * cleared by reading it.
 */
#include "support/FftEngineFixture.h"

#include "library/analysis/VtDummyFilterSpectralPlot.h"
#include "library/analysis/VtDummyFilterSpectralPlotGUI.h"

using namespace kvqtest;

namespace
{
using FftPlot = FftEngineFixture;

/** A plot whose curve holds fewer values than it claims. */
struct ShortCurvePlot : juce::VtFilterSpectralPlot
{
    // Returns fftSize as the number of values although each curve holds only 4, so any reader that
    // trusts the count would run past the memory.
    int computeResponse (double, int fftSize, std::vector<juce::MemoryBlock>& c, std::vector<juce::MemoryBlock>&) override
    {
        for (auto& b : c)
        {
            b.setSize (4 * sizeof (float), true);
            juce::FloatVectorOperations::fill (static_cast<float*> (b.getData()), 1.0f, 4);
        }

        return fftSize;
    }
};

struct Holder : juce::VtFilterSpectralPlotGUI
{
    // Copies the x positions into the values, so valueAt (i) must give back xs[i].
    int compute (float, float, const float* xs, int numPoints, juce::MemoryBlock& v, juce::MemoryBlock&) override
    {
        v.setSize ((size_t) numPoints * sizeof (float), true);
        juce::FloatVectorOperations::copy (static_cast<float*> (v.getData()), xs, numPoints);
        return numPoints;
    }
};
}

TEST_F (FftPlot, OnlyAnAttachedPlotRaisesTheEngineFlags)
{
    start();
    const auto silence = [] (juce::int64, int, int) { return 0.0f; };
    auto* first = new FftCountingPlot();
    auto* second = new FftCountingPlot();
    engine.setFilterSpectralPlot (first, 0);
    engine.setFilterSpectralPlot (second, 1);
    feed (2048, silence);
    // The baselines are taken after two hops, so finalising caused by attaching the plots is not
    // counted as an effect of the later requests.
    const auto firstBefore = first->finaliseCalls.load();
    const auto secondBefore = second->finaliseCalls.load();

    // Known to the engine but attached to no group (as the engine's own flat
    // plots are): its requests must reach no group's plot.
    FftCountingPlot loose;
    loose.owner = &engine;
    // The owner is set, so the request does have an engine to go to; only the group of -1 says
    // that no group's plot may be touched.
    loose.group = -1;
    loose.update (48000.0, 2048, 2);
    loose.requestRecompute();
    EXPECT_EQ (loose.count, 1024);
    EXPECT_EQ (loose.curves.size(), 2u);
    feed (2048, silence);
    EXPECT_EQ (first->finaliseCalls.load(), firstBefore);
    EXPECT_EQ (second->finaliseCalls.load(), secondBefore);
    EXPECT_EQ (loose.finaliseCalls.load(), 0);

    // An attached plot's request finalises that plot only, on the next pass.
    second->update (48000.0, 2048, 2);
    // Exactly one hop, so the request must be served in a single pass and leave no flag behind.
    feed (1024, silence);
    EXPECT_EQ (second->finaliseCalls.load(), secondBefore + 1);
    EXPECT_EQ (first->finaliseCalls.load(), firstBefore);
}

TEST (FftPlotInterface, FlatPlotsAndHoldersAddNothing)
{
    juce::VtDummyFilterSpectralPlot flat (3);
    // Starts with one stale curve of 64 bytes, so the update has to both grow the list to two
    // channels and empty what was there.
    flat.curves.assign (1, juce::MemoryBlock (64, true));
    flat.update (48000.0, 2048, 2);
    EXPECT_EQ (flat.isFlat, 1);
    EXPECT_EQ (flat.group, 3);
    EXPECT_EQ (flat.count, 0);
    ASSERT_EQ (flat.curves.size(), 2u);
    EXPECT_EQ (flat.curves[0].getSize() + flat.curves[1].getSize() + flat.extra[1].getSize(), 0u);

    float spectrum[8] {};
    flat.addCurveTo (spectrum, 0, 8);
    EXPECT_EQ (spectrum[0], 0.0f);

    const float xs[] { 1.0f, 2.0f, 3.0f };
    juce::VtDummyFilterSpectralPlotGUI flatHolder;
    flatHolder.update (10.0f, 30000.0f, xs, 3);
    EXPECT_FALSE (flatHolder.dirty.load());
    EXPECT_EQ (flatHolder.count, 0);
    // With a count of 0, index 2 lies outside the data and reads as 0.
    EXPECT_EQ (flatHolder.valueAt (2), 0.0f);

    Holder holder;
    holder.update (10.0f, 30000.0f, xs, 3);
    EXPECT_TRUE (holder.consumeDirty());
    // Reading the flag clears it, so one update is reported once only.
    EXPECT_FALSE (holder.consumeDirty());
    EXPECT_EQ (holder.count, 3);
    EXPECT_EQ (holder.valueAt (2), 3.0f);
}

TEST (FftPlotInterface, ACurveAddsOnlyTheValuesItHas)
{
    ShortCurvePlot plot;
    plot.update (48000.0, 2048, 1);
    // Confirms that the count really exceeds the 4 stored values; otherwise the checks below would
    // prove nothing.
    ASSERT_EQ (plot.count, 2048);

    std::vector<float> spectrum (1024, 0.0f);
    plot.addCurveTo (spectrum.data(), 0, 1024);
    plot.addCurveTo (spectrum.data(), 1, 1024); // no such channel

    // Exactly 1 also shows that the call for channel 1 added nothing: had it fallen back to
    // channel 0, this would be 2. Index 4 is the first one past the stored values.
    EXPECT_EQ (spectrum[3], 1.0f);
    EXPECT_EQ (spectrum[4], 0.0f);
    EXPECT_EQ (spectrum[1023], 0.0f);
}
