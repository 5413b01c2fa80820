/*
 * Checks the shading that AuditionGraphNode lays over the chart outside the range of the
 * auditioned band. A test writes band controls and FILTER_AUDITION to the store, advances the
 * animation by frames, and then probes the node's paths, alphas or painted pixels. The first path
 * holds the shade and the second its edge. Geometry follows a write on the message thread at once,
 * whereas the alphas need frames and a write from another thread needs the messages to run.
 */
#include "plugin/chart/AuditionGraphNode.h"
#include "support/ChartFixture.h"

namespace
{
constexpr int W = 1000, H = 100;

// The region over a 1000 x 100 chart from 10 Hz to 35 kHz, with the auditing
// option on; column(f) = 1000 * log10 (f / 10) / log10 (3500).
struct AuditionRegion : ChartFixture
{
    std::unique_ptr<AuditionGraphNode> region;
    ParamsRecorder auditionWrites;

    // The option is switched on and settled before the recorder is attached, so this preparation
    // is not among the writes a test looks at.
    void SetUp() override
    {
        ChartFixture::SetUp();
        region = std::make_unique<AuditionGraphNode> (*store);
        region->setFreqRange ({ 10.0f, 35000.0f }, false);
        region->setDbRange ({ -20.0f, 20.0f }, false);
        region->setSize (W, H);
        store->setNonAutomatableValue (nullptr, AUDITING_OPTION, true);
        settle();
        store->addNonAutomatableListener (&auditionWrites, FILTER_AUDITION, true);
    }

    // The recorder and the region both depend on the store, so they are detached and destroyed
    // before the base fixture is torn down.
    void TearDown() override
    {
        store->removeNonAutomatableListener (&auditionWrites, FILTER_AUDITION);
        region.reset();
        ChartFixture::TearDown();
    }

    // One frame of 250 ms, the full length of a fade, so the alphas are at their targets
    // afterwards.
    void settle() { frames (1, 250.0); }

    void audition (int band)
    {
        store->setNonAutomatableValue (nullptr, FILTER_AUDITION, band);
        settle();
    }

    // Tests a point at half the chart's height, well away from the top and bottom edges of the
    // path. Callers pass x at half a pixel, so the answer does not hang on a point lying exactly
    // on an edge.
    bool shaded (float x) const { return region->getFirstPath().contains (x, H / 2.0f); }
};

struct WindowCase
{
    const char* name;
    std::vector<std::pair<int, float>> params;
    int band;
    int firstShadedLeft;  // the first column right of the left shade, -1 for none
    int firstShadedRight; // the first shaded column of the right shade, -1 for none

    friend std::ostream& operator<< (std::ostream& os, const WindowCase& c) { return os << c.name; }
};
} // namespace

// The columns: 100 Hz -> 282, 1 kHz -> 564, 60 Hz -> 220 (+ W/7),
// 10 kHz -> 846 (+- W/8 at CURVE 0, +- W/4 at CURVE 10).
TEST_F (AuditionRegion, ShadesOutsideEachBandsWindow)
{
    // The expected columns are written out by hand: LO at 60 Hz gives 220 + 142 = 362, and HI
    // BOOST at 10 kHz gives 846 - 125 = 721 and 846 + 125 = 971. At CURVE 10 the right edge is 846
    // + 250 = 1096, past the chart. Values stay in the store from row to row, so HI CUT runs with
    // CURVE still at 10 and must give 721 all the same.
    const WindowCase cases[] {
        { "HPF 100 Hz", { { HPF_FREQUENCY, 100.0f } }, AuditionGraphNode::hpf, -1, 282 },
        { "HPF 100 Hz, filter off", { { HPF_FREQUENCY, 100.0f }, { HPF_ENGAGE, 0.0f } }, AuditionGraphNode::hpf, -1, 282 },
        { "LPF 1 kHz", { { LPF_FREQUENCY, 1000.0f } }, AuditionGraphNode::lpf, 564, -1 },
        { "LO BOOST 60 Hz", { { LO_HZ, 2.0f } }, AuditionGraphNode::loBoost, -1, 362 },
        { "LO CUT 60 Hz", { { LO_HZ, 2.0f } }, AuditionGraphNode::loCut, -1, 362 },
        { "HI BOOST 10 kHz, CURVE 0", { { HI_BOOST_KHZ, 5.0f }, { HI_BOOST_CURVE, 0.0f } }, AuditionGraphNode::hiBoost, 721, 971 },
        { "HI BOOST 10 kHz, CURVE 10", { { HI_BOOST_KHZ, 5.0f }, { HI_BOOST_CURVE, 10.0f } }, AuditionGraphNode::hiBoost, 596, 1096 },
        { "HI CUT 10 kHz", { { HI_CUT_KHZ, 1.0f } }, AuditionGraphNode::hiCut, 721, -1 },
    };

    for (auto& c : cases)
    {
        // Clears the band first, so the row's controls are written with nothing auditioned and the
        // window has to be worked out when the band is chosen.
        audition (AuditionGraphNode::none);
        for (auto [index, value] : c.params)
            store->setAutomatableValue (nullptr, index, value);
        audition (c.band);

        if (c.firstShadedLeft >= 0)
        {
            EXPECT_TRUE (shaded ((float) c.firstShadedLeft - 0.5f)) << c;
            EXPECT_FALSE (shaded ((float) c.firstShadedLeft + 0.5f)) << c;
        }
        else
        {
            EXPECT_FALSE (shaded (0.5f)) << c;
        }

        // An edge at or past W counts as no right shade: with 1096 the last column must be clear,
        // just as with -1.
        if (c.firstShadedRight >= 0 && c.firstShadedRight < W)
        {
            EXPECT_FALSE (shaded ((float) c.firstShadedRight - 0.5f)) << c;
            EXPECT_TRUE (shaded ((float) c.firstShadedRight + 0.5f)) << c;
        }
        else
        {
            EXPECT_FALSE (shaded ((float) W - 0.5f)) << c;
        }
    }
}

TEST_F (AuditionRegion, HpfShadeAndEdgeRectangles)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    audition (AuditionGraphNode::hpf);
    EXPECT_EQ (region->getFirstPath().getBounds(), juce::Rectangle<float> (282.0f, 0.0f, 718.0f, (float) H));
    // The edge is 2 pixels wide and centred on the cutoff, 281 + 1 = 282, and it starts one pixel
    // above the chart.
    EXPECT_EQ (region->getSecondPath().getBounds(), juce::Rectangle<float> (281.0f, -1.0f, 2.0f, (float) H));

    store->setAutomatableValue (nullptr, LPF_FREQUENCY, 1000.0f);
    audition (AuditionGraphNode::lpf);
    EXPECT_EQ (region->getFirstPath().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 564.0f, (float) H));
}

TEST_F (AuditionRegion, FadesInToAShadeOf065AndOutToHidden)
{
    EXPECT_FALSE (region->isVisible());
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    store->setNonAutomatableValue (nullptr, FILTER_AUDITION, (int) AuditionGraphNode::hpf);
    // Visible before any frame has run: the fade in starts from a node that is already shown.
    EXPECT_TRUE (region->isVisible());
    frames (1, 125.0);
    // Half of the 250 ms fade gives half of the target, 0.65 * 125 / 250 = 0.325.
    EXPECT_NEAR (region->getFillAlpha(), 0.325f, 1.0e-6f);
    frames (1, 125.0);
    EXPECT_EQ (region->getFillAlpha(), 0.65f);
    EXPECT_EQ (region->getLineAlpha(), 1.0f);

    juce::Image image (juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g (image);
        region->paint (g);
    }
    // 0.65 * 255 = 165.75, which rounds to 166.
    EXPECT_EQ (alphaAt (image, 600, 50), 166);
    EXPECT_EQ (alphaAt (image, 281, 50), 255); // the edge
    EXPECT_EQ (alphaAt (image, 200, 50), 0);   // what the band lets through

    audition (AuditionGraphNode::none);
    EXPECT_EQ (region->getFillAlpha(), 0.0f);
    EXPECT_FALSE (region->isVisible());
    // The frame that ends the fade does not detach the node from the ticks by itself; that happens
    // in a later message, so messages are run here. The next check asks that no attachment was
    // dropped inside a tick callback.
    EXPECT_TRUE (runMessagesUntil ([this] { return ticks.getNumAttachments() == 0; }));
    EXPECT_EQ (ticks.getDropsInsideCallback(), 0);
}

TEST_F (AuditionRegion, FromBandToBandWithoutFadingOut)
{
    audition (AuditionGraphNode::hpf);
    ASSERT_EQ (region->getFillAlpha(), 0.65f);

    store->setAutomatableValue (nullptr, HI_BOOST_KHZ, 5.0f);
    store->setNonAutomatableValue (nullptr, FILTER_AUDITION, (int) AuditionGraphNode::hiBoost);
    // Stops short of the 250 ms on purpose: a fade out and in again would show here as an alpha
    // below 0.65.
    frames (1, 100.0);
    EXPECT_EQ (region->getFillAlpha(), 0.65f);
    // The left edge must lie between these two points, as 846 - 125 = 721 does at CURVE 0.
    EXPECT_TRUE (shaded (700.5f));
    EXPECT_FALSE (shaded (800.5f));
    settle();
    EXPECT_TRUE (region->isVisible());
}

TEST_F (AuditionRegion, WindowFollowsTheAuditionedBandsControls)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    audition (AuditionGraphNode::hpf);
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 20.0f); // column 85
    // Column 200 was clear with the edge at 282 and is shaded once the edge moves to 85, without a
    // frame in between.
    EXPECT_TRUE (shaded (200.5f));

    store->setAutomatableValue (nullptr, HI_BOOST_KHZ, 5.0f); // not auditioned: nothing moves
    EXPECT_TRUE (shaded (200.5f));

    audition (AuditionGraphNode::hiBoost);
    store->setAutomatableValue (nullptr, HI_BOOST_CURVE, 10.0f);
    // CURVE 10 widens the window to 846 - 250 = 596, so the two points lie on either side of that
    // edge.
    EXPECT_FALSE (shaded (600.5f));
    EXPECT_TRUE (shaded (595.5f));
}

TEST_F (AuditionRegion, OptionOffClearsTheAuditionOnceAndStopsFollowingIt)
{
    audition (AuditionGraphNode::loCut);
    // Drops the record of the audition just started, leaving only what switching the option off
    // writes.
    auditionWrites.events.clear();

    store->setNonAutomatableValue (nullptr, AUDITING_OPTION, false);
    ASSERT_EQ (auditionWrites.events.size(), 1u);
    EXPECT_EQ ((int) auditionWrites.events[0].var, 0);
    settle();
    EXPECT_FALSE (region->isVisible());

    store->setNonAutomatableValue (nullptr, FILTER_AUDITION, (int) AuditionGraphNode::hpf);
    settle();
    EXPECT_FALSE (region->isVisible());
    EXPECT_EQ (region->getAuditionBand(), AuditionGraphNode::none);
}

TEST_F (AuditionRegion, ResizeReappliesTheBandAtTheNewWidth)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    audition (AuditionGraphNode::hpf);
    region->setSize (500, H);
    // The column scales with the width: 282 of 1000 becomes 141 of 500.
    EXPECT_EQ (region->getFirstPath().getBounds().getX(), 141.0f);

    region->setSize (0, H); // nothing visible, nothing divided by zero
    EXPECT_TRUE (region->getFirstPath().getBounds().getWidth() <= 0.0f);
}

TEST_F (AuditionRegion, HostThreadChangesReachTheRegionOnTheMessageThread)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    audition (AuditionGraphNode::hpf);

    fromAnotherThread ([this] { store->setAutomatableValue (nullptr, HPF_FREQUENCY, 1000.0f); });
    // The edge is still at 282 here. After the messages have run it is at 564, so 300.5 becomes
    // clear and 564.5 is shaded.
    EXPECT_TRUE (shaded (300.5f)); // unchanged until the message thread runs

    EXPECT_TRUE (runMessagesUntil ([this] { return ! shaded (300.5f); }));
    EXPECT_TRUE (shaded (564.5f));
}
