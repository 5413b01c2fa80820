/*
 * Checks the curve that VKVQq_FilterSpectralPlot fills from the parameter store. A control change
 * works out component values and publishes them as a set; applyFinalise turns one published set
 * into dB per bin for both channels. The fixture engages the unit and sizes the plot with update,
 * after which a test sets controls and finalises. Three tests bring in a second thread, to check
 * where a change is applied, that a pass works from one whole set, and where a replaced plot is
 * deleted.
 */
#include "plugin/chart/VKVQq_FilterSpectralPlot.h"
#include "support/AllocationCounter.h"
#include "support/ChartFixture.h"
#include "support/ChartNetworkProbe.h"
#include "support/FftTestDoubles.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int bins = 4096;

// A plot as the engine drives it: sized by update, filled by finaliseCurves.
struct PlotTest : ChartFixture
{
    std::unique_ptr<VKVQq_FilterSpectralPlot> plot;

    void SetUp() override
    {
        // The base set-up has to run first because the store is used right after it. ENGAGE is set
        // before the plot exists, so the plot must pick it up from the store when it is built.
        ChartFixture::SetUp();
        store->setAutomatableValue (nullptr, ENGAGE, 1.0f);
        plot = std::make_unique<VKVQq_FilterSpectralPlot> (*store);
        plot->update (rate, bins, 2);
    }

    void TearDown() override
    {
        // The plot was built on the store, so it goes before the base tears down.
        plot.reset();
        ChartFixture::TearDown();
    }

    // Reads the curve in place without a bounds check: bin must be below plot->count, and
    // applyFinalise must have run since the last change, or the value is an old one.
    float valueAt (int channel, int bin)
    {
        return static_cast<const float*> (plot->curves[(size_t) channel].getData())[bin];
    }

    void set (int index, float v) { store->setAutomatableValue (nullptr, index, v); }
};

TEST_F (PlotTest, EveryControlAtZeroGivesTheNetworksFloorInEveryBin)
{
    ASSERT_EQ (plot->count, bins);
    plot->applyFinalise();
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < bins; ++k)
            ASSERT_NEAR (valueAt (c, k), 0.022f, 0.001f) << "channel " << c << ", bin " << k;
}

TEST_F (PlotTest, TheUnitsResponseAndGainAreTakenOut)
{
    set (LO_BOOST, 10.0f);
    set (LO_HZ, 3.0f);
    struct Case
    {
        float gain;
        int bin;
        float db;
    };
    // The curve is the inverse of the unit, so a low boost gives negative values, and GAIN is
    // subtracted from each bin alike: bin 2 reads -16.00 dB at GAIN 0 and -16.00 - 8 = -24.00 at
    // GAIN 8.
    const Case cases[] {
        { 0.0f, 2, -16.00f },
        { 0.0f, 9, -13.16f },
        { 0.0f, 85, -1.51f },
        { 8.0f, 2, -24.00f },
        { 8.0f, 9, -21.16f },
        { 8.0f, 85, -9.51f },
    };
    for (const auto& c : cases)
    {
        set (GAIN, c.gain);
        plot->applyFinalise();
        EXPECT_NEAR (valueAt (0, c.bin), c.db, 0.01f) << "bin " << c.bin << ", GAIN " << c.gain;
        EXPECT_EQ (valueAt (1, c.bin), valueAt (0, c.bin)) << "both channels";
    }

    // Disengaged, the curve is exactly 0 and not just near it, although LO BOOST is still 10 and
    // GAIN still 8.
    set (ENGAGE, 0.0f);
    plot->applyFinalise();
    for (int k = 0; k < bins; ++k)
        ASSERT_EQ (valueAt (0, k), 0.0f) << "bin " << k;
}

TEST_F (PlotTest, ControlsSetComponentsFromTheUnitsTables)
{
    using N = PassiveNetwork;
    struct Case
    {
        const char* what;
        int index;
        float value;
        int leaf;
        float expected;
    };
    // The cases run in a row on one plot and keep what earlier ones set; each checks a component
    // that its own control has just written. Values outside a table are held at its ends.
    const Case cases[] {
        { "LO BOOST 10", LO_BOOST, 10.0f, N::E14, 19891.0f },
        { "LO BOOST 5", LO_BOOST, 5.0f, N::E14, 3901.0f },
        { "LO CUT 10", LO_CUT, 10.0f, N::E10, 198901.0f },
        { "HI CUT 2.7 takes 2.9 by an exact tie", HI_CUT, 2.7f, N::E6, 1483.0f },
        { "HI CUT 2.7, E7", HI_CUT, 2.7f, N::E7, 625.0f },
        { "HI CUT 4.2 takes 4.0", HI_CUT, 4.2f, N::E6, 1249.0f },
        { "HI CUT 12 takes 10", HI_CUT, 12.0f, N::E6, 1.0f },
        { "HI CUT -1 takes 0", HI_CUT, -1.0f, N::E6, 2107.0f },
        { "CURVE 5", HI_BOOST_CURVE, 5.0f, N::E4, 6553.0f },
        { "HI BOOST KHz 4, E2", HI_BOOST_KHZ, 4.0f, N::E2, 4.31e-9f },
        { "HI BOOST KHz 4, E3", HI_BOOST_KHZ, 4.0f, N::E3, 0.092f },
        { "LO Hz beyond its table", LO_HZ, 7.0f, N::E11, 7.8e-9f },
        { "HI CUT KHz beyond its table", HI_CUT_KHZ, -3.0f, N::E9, 127e-9f },
    };
    for (const auto& c : cases)
    {
        plot->automatableParamChanged (c.index, c.value);
        // The expected values run from about 4e-9 to 2e5, so the comparison has to be relative;
        // one fixed tolerance would be too coarse for the smallest.
        EXPECT_FLOAT_EQ (plot->getPublished().leaves[(size_t) c.leaf], c.expected) << c.what;
    }
}

TEST_F (PlotTest, AnUnchangedSwitchPositionPublishesNothing)
{
    set (LO_HZ, 2.0f);
    // Read after set, which already publishes on this thread. 2.2 is nearest to position 2, the
    // one in force.
    const auto published = plot->getPublishCount();
    plot->automatableParamChanged (LO_HZ, 2.2f); // the same position
    EXPECT_EQ (plot->getPublishCount(), published);
    plot->automatableParamChanged (ENGAGE, 1.0f);
    EXPECT_EQ (plot->getPublishCount(), published + 1) << "ENGAGE always recomputes";
}

TEST_F (PlotTest, NoUsableRateOrSizeGivesNoCurve)
{
    plot->update (0.4, bins, 2);
    EXPECT_EQ (plot->count, 0);
    plot->update (rate, 0, 2);
    EXPECT_EQ (plot->count, 0);
    plot->applyFinalise(); // nothing to fill, nothing read
}

TEST_F (PlotTest, FinalisingAllocatesNothing)
{
    set (LO_BOOST, 4.0f);
    // Starts after set, so only the pass itself is counted.
    ScopedAllocationCounter counter;
    plot->applyFinalise();
    EXPECT_EQ (counter.getCount(), 0);
}

TEST_F (PlotTest, AStateRestoreOnAnotherThreadIsAppliedOnTheMessageThread)
{
    fromAnotherThread ([this] { set (LO_BOOST, 10.0f); });
    // The change has not reached the plot yet: E14 keeps its initial value until this thread runs
    // its messages.
    EXPECT_FLOAT_EQ (plot->getPublished().leaves[PassiveNetwork::E14], PassiveNetwork::getInitialValue (PassiveNetwork::E14));
    ASSERT_TRUE (runMessagesUntil ([this] { return plot->getPublished().leaves[PassiveNetwork::E14] == 19891.0f; }));
}

TEST_F (PlotTest, EveryCurveMatchesOnePublishedSetWhileControlsChange)
{
    // The message thread writes LO BOOST and GAIN one after the other, so each of the
    // four combinations is a set that gets published; a torn set gives none of them.
    auto expectedAt = [this] (float boost, float gain) {
        set (LO_BOOST, boost);
        set (GAIN, gain);
        plot->applyFinalise();
        return valueAt (0, 9);
    };
    // Braces evaluate from left to right, so the last call leaves both controls at 0, where the
    // loop below starts. Each round then goes through 10/0, 10/6, 0/6 and 0/0.
    const float published[] { expectedAt (0.0f, 6.0f), expectedAt (10.0f, 0.0f),
                              expectedAt (10.0f, 6.0f), expectedAt (0.0f, 0.0f) };
    const float a = published[3], b = published[2];
    ASSERT_NE (a, b);
    auto isPublished = [&] (float v) { return std::find (std::begin (published), std::end (published), v) != std::end (published); };

    std::atomic<bool> done { false };
    std::atomic<int> mismatches { 0 }, passes { 0 };
    // This thread both fills and reads the curve, so only the published set crosses between
    // threads.
    std::thread analysis ([&] {
        while (! done.load())
        {
            plot->applyFinalise();
            const auto v = valueAt (0, 9);
            if (! isPublished (v))
                ++mismatches;
            ++passes;
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        const bool up = (i % 2) == 0;
        set (LO_BOOST, up ? 10.0f : 0.0f);
        set (GAIN, up ? 6.0f : 0.0f);
    }
    // Let the analysis side finish at least one pass after the last change.
    const auto seen = passes.load();
    // Two more passes are needed because the one under way when the count was read may have
    // started before the last change; the second started after it.
    while (passes.load() < seen + 2)
    {}
    done = true;
    analysis.join();
    EXPECT_EQ (mismatches.load(), 0) << "of " << passes.load() << " passes";
}

// An engine replacing a plot on its analysis thread leaves the deletion to the message thread.
struct CountingStorePlot : VKVQq_FilterSpectralPlot
{
    using VKVQq_FilterSpectralPlot::VKVQq_FilterSpectralPlot;
    ~CountingStorePlot() override
    {
        // Stored before the counter goes up, so a test that sees deleted at 1 reads the flag of
        // that same deletion.
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        ++deleted;
    }
    static inline std::atomic<int> deleted { 0 };
    static inline std::atomic<bool> onMessageThread { false };
};

TEST_F (PlotTest, AReplacedPlotIsDeletedOnTheMessageThread)
{
    kvqtest::FftManualEngine engine;
    kvqtest::FftChartBuilderDouble builder { &engine };
    std::vector<juce::AudioBuffer<float>> buffers;
    engine.setChartBuilder (&builder);
    engine.prepare (rate, kvqtest::fftLayout ({ 2, 2 }), buffers);
    engine.setActive (true);
    engine.timerCallback();

    CountingStorePlot::deleted = 0;
    juce::int64 t = 0;
    auto silence = [] (juce::int64, int, int) { return 0.0f; };
    // The engine owns the plot from here on, hence the bare new.
    engine.setFilterSpectralPlot (new CountingStorePlot (*store), 0);
    kvqtest::fftPush (engine, buffers, 1024, 512, t, silence);
    std::thread ([&] { engine.drain(); }).join(); // installs it
    ASSERT_NE (dynamic_cast<CountingStorePlot*> (engine.getFilterSpectralPlots()[0]), nullptr);
    engine.setFilterSpectralPlot (nullptr, 0);
    kvqtest::fftPush (engine, buffers, 1024, 512, t, silence);
    std::thread ([&] { engine.drain(); }).join(); // replaces it with a flat plot
    EXPECT_EQ (CountingStorePlot::deleted.load(), 0) << "not on the analysis thread";
    ASSERT_TRUE (runMessagesUntil ([] { return CountingStorePlot::deleted.load() == 1; }));
    EXPECT_TRUE (CountingStorePlot::onMessageThread.load());
    // The builder is declared after the engine and so is destroyed first; the engine must not keep
    // a pointer to it.
    engine.setChartBuilder (nullptr);
}
} // namespace
