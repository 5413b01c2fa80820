/*
 * Checks the graph nodes that each draw one band of the passive network, from parameter to curve,
 * handle and text box, and from a drag value back to parameters. Bands are addressed by the
 * numbers 1, 4, 8, 16 and 32. Automatable values set a band's curve, and the handle then sits on
 * that curve. A drag value takes the other path: it moves its own node's curve directly and writes
 * the nearest allowed values to the store, which the other nodes then follow.
 */
#include "plugin/chart/PassivePartGraphNode.h"
#include "ChartTreeFixture.h"

namespace
{
using PassivePartGraphNodeTest = ChartTree;

TEST_F (PassivePartGraphNodeTest, EachBandCurveIsItsOwnBandAloneOnTheNetwork)
{
    set (LO_BOOST, 10.0f);
    set (LO_HZ, 3.0f);
    set (HI_CUT, 10.0f);
    EXPECT_NEAR (bandDb (4, 282), 14.20f, 0.01f) << "LO BOOST at 99.87 Hz";
    EXPECT_NEAR (bandDb (8, 282), -0.022f, 0.001f) << "LO CUT at 0 is flat whatever LO BOOST does";
    EXPECT_NEAR (bandDb (32, 762), -15.05f, 0.01f) << "HI CUT at 5 kHz";
    EXPECT_NEAR (bandDb (16, 762), -0.022f, 0.001f);
}

TEST_F (PassivePartGraphNodeTest, TheHandleSitsOnItsCurveWithItsBoxBesideIt)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> settings;
        int band;
        juce::Rectangle<float> marker;
        juce::Point<int> box;
    };
    // Vertically, 10 pixels make 1 dB and 0 dB lies at 200. A boost of 14.20 dB puts the centre at
    // 58, and the 16-pixel marker starts 8 above that. Boxes keep a gap of 5 pixels: the HPF
    // marker starts at 194, so its box of height 36 starts at 194 - 5 - 36 = 153.
    const Case cases[] {
        { "HPF on at 100 Hz", { { HPF_ENGAGE, 1.0f }, { HPF_FREQUENCY, 100.0f } }, 1, { 276.0f, 194.0f, 12.0f, 12.0f }, { 240, 153 } },
        { "LO BOOST 10 at 100 Hz", { { LO_BOOST, 10.0f }, { LO_HZ, 3.0f } }, 4, { 274.0f, 49.99f, 16.0f, 16.0f }, { 240, 9 } },
        { "LO CUT 10 at 20 Hz, box flipped above", { { LO_CUT, 10.0f }, { LO_HZ, 0.0f } }, 8, {}, { 42, 323 } },
        { "HI BOOST 10 at 10 kHz, box flipped below", { { HI_BOOST, 10.0f }, { HI_BOOST_CURVE, 0.0f }, { HI_BOOST_KHZ, 5.0f } }, 16, {}, { 804, 11 } },
    };
    for (const auto& c : cases)
    {
        // Settings stay in place from case to case, which is why the third case sets LO_HZ again
        // and the HPF box can still be checked after the loop.
        for (auto [index, value] : c.settings)
            set (index, value);
        const auto& h = handle (c.band);
        // An empty marker means that the case checks just the box.
        if (! c.marker.isEmpty())
        {
            EXPECT_NEAR (h.getBounds().getX(), c.marker.getX(), 0.02f) << c.what;
            EXPECT_NEAR (h.getBounds().getY(), c.marker.getY(), 0.02f) << c.what;
            EXPECT_EQ (h.getBounds().getWidth(), c.marker.getWidth()) << c.what;
        }
        EXPECT_EQ (h.getTextBox()->getPosition(), c.box) << c.what;
    }
    // At about 20.19 dB the point is 1.91 pixels above the top edge, which leaves no room for a
    // box over it.
    EXPECT_NEAR (node (16).getAnchor().y, -1.91f, 0.02f) << "HI BOOST's point lies above the chart";
    EXPECT_EQ (handle (16).getTextBox()->getBounds(), juce::Rectangle<int> (804, 11, 85, 54));
    EXPECT_EQ (handle (1).getTextBox()->getBounds(), juce::Rectangle<int> (240, 153, 85, 36));
}

TEST_F (PassivePartGraphNodeTest, ADragValueMovesTheCurveAtOnceAndWritesTheNearestSwitchPosition)
{
    recorder.events.clear();
    setNa (HANDLE_XY_DRAG_LO_BOOST, dragArray ({ 50.0, 7.0 }));
    // 50 Hz lies nearest to 60 Hz, which is position 2 of 20, 30, 60 and 100. The vectors are
    // compared in order, so the sequence of the writes counts too.
    const std::vector<ParamsEvent> writes { { ParamsEvent::change, LO_HZ, 2.0f }, { ParamsEvent::change, LO_BOOST, 7.0f } };
    EXPECT_EQ (recorder.events, writes);
    EXPECT_FLOAT_EQ (static_cast<PassivePartGraphNode&> (node (4)).getPassiveState().getLoHz(), 50.0f) << "the curve is not snapped";
    EXPECT_FLOAT_EQ (static_cast<PassivePartGraphNode&> (node (8)).getPassiveState().getLoHz(), 60.0f) << "LO CUT hears the switch";

    recorder.events.clear();
    setNa (HANDLE_XYQ_DRAG_HI_BOOST, dragArray ({ 9500.0, 4.0, 12.0 }));
    // The curve value 12 is limited to 10, and 9500 Hz goes to position 5, which is 10 kHz.
    const std::vector<ParamsEvent> hiBoostWrites { { ParamsEvent::change, HI_BOOST, 4.0f }, { ParamsEvent::change, HI_BOOST_CURVE, 10.0f }, { ParamsEvent::change, HI_BOOST_KHZ, 5.0f } };
    EXPECT_EQ (recorder.events, hiBoostWrites);
}

TEST_F (PassivePartGraphNodeTest, AMalformedDragValueIsIgnored)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // One value too few, one too many, values that are not finite, and values that are not arrays
    // at all.
    const juce::var malformed[] {
        dragArray ({ 50.0 }),
        dragArray ({ 50.0, 7.0, 1.0 }),
        dragArray ({ nan, 7.0 }),
        dragArray ({ 50.0, std::numeric_limits<double>::infinity() }),
        juce::var (50.0),
        juce::var ("50, 7"),
    };
    recorder.events.clear();
    for (const auto& v : malformed)
        setNa (HANDLE_XY_DRAG_LO_BOOST, v);
    setNa (HANDLE_XYQ_DRAG_HI_BOOST, dragArray ({ 9500.0, 4.0 }));
    EXPECT_TRUE (recorder.events.empty()) << recorder.events.size() << " writes";
    // The node's own curve must stay put as well, since a valid drag moves it without waiting for
    // the store.
    EXPECT_FLOAT_EQ (static_cast<PassivePartGraphNode&> (node (4)).getPassiveState().getLoHz(), 20.0f);
}
} // namespace
