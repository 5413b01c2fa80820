/*
 * Checks the markers of ChartHandle: their alphas in each visual state, the length of a fade,
 * their size under the GUI scale, the place of their text boxes, and that a drag survives writes
 * from another thread. The store entries for the mouse and ENGAGE select the state, and animation
 * then moves the ring, image and body alphas towards that state's targets. Handles are looked up
 * by band bit, from 1 for HPF to 32 for HI CUT.
 */
#include "plugin/chart/ChartHandle.h"
#include "ChartTreeFixture.h"
#include "support/MessagePump.h"

#include <atomic>
#include <thread>

namespace
{
using ChartHandleTest = ChartTree;

TEST_F (ChartHandleTest, SevenVisualStatesSetTheMarkersAlphas)
{
    using S = ChartVisualState;
    struct Case
    {
        const char* what;
        bool overEditor;
        float engage;
        int hovered, dragged;
        S state;
        float ring, image, body;
    };
    // Hovered and dragged hold band bits, and 128 matches no band. The first row hovers band 4 and
    // must still be hidden, so being outside the editor wins over the hover. The last row hovers
    // 12, which is 4 + 8, and must count as a hover of band 4.
    const Case cases[] {
        { "mouse outside the editor", false, 1.0f, 4, 128, S::hidden, 0.0f, 0.0f, 0.0f },
        { "active", true, 1.0f, 128, 128, S::active, 0.0f, 0.8f, 1.0f },
        { "active, pressed", true, 1.0f, 128, 4, S::activeDragged, 1.0f, 1.0f, 1.0f },
        { "active, hovered", true, 1.0f, 4, 128, S::activeHovered, 0.0f, 1.0f, 1.0f },
        { "inactive", true, 0.0f, 128, 128, S::inactive, 0.0f, 0.5f, 1.0f },
        { "inactive, pressed", true, 0.0f, 128, 4, S::inactiveDragged, 0.8f, 0.8f, 1.0f },
        { "inactive, hovered", true, 0.0f, 12, 128, S::inactiveHovered, 0.0f, 0.8f, 1.0f },
    };
    auto& h = handle (4);
    for (const auto& c : cases)
    {
        set (ENGAGE, c.engage);
        setNa (MOUSE_OVER_EDITOR, c.overEditor);
        setNa (MOUSE_OVER_FILTER, c.hovered);
        setNa (MOUSE_DRAG_FILTER, c.dragged);
        root->finishAnimation();
        EXPECT_EQ ((int) h.getVisualState(), (int) c.state) << c.what;
        EXPECT_FLOAT_EQ (h.getRingAlpha(), c.ring) << c.what;
        EXPECT_FLOAT_EQ (h.getImageAlpha(), c.image) << c.what;
        EXPECT_FLOAT_EQ (h.getBodyAlpha(), c.body) << c.what;
        // The box follows the hover bit alone: it is visible in the first row, where the marker is
        // hidden, and not visible while the marker is pressed without a hover.
        EXPECT_EQ (h.getTextBox()->isVisible(), (c.hovered & 4) != 0) << c.what;
    }
}

TEST_F (ChartHandleTest, AFadeReachesItsTargetsIn250Milliseconds)
{
    setNa (MOUSE_OVER_EDITOR, true);
    root->finishAnimation();
    auto& h = handle (1);
    setNa (MOUSE_OVER_EDITOR, false);
    // Four steps make 200 ms, so the body must still show; the fifth reaches 250 ms and has to
    // land on exactly 0.
    for (int i = 0; i < 4; ++i)
        h.animate (50.0);
    EXPECT_GT (h.getBodyAlpha(), 0.0f);
    h.animate (50.0);
    EXPECT_FLOAT_EQ (h.getBodyAlpha(), 0.0f);
    EXPECT_FLOAT_EQ (h.getImageAlpha(), 0.0f);
}

TEST_F (ChartHandleTest, MarkersScaleWithTheGuiFromTheImagesDrawnFirst)
{
    EXPECT_EQ (handle (1).getHandleImage().getWidth(), 24);
    EXPECT_EQ (handle (4).getHandleImage().getWidth(), 32);
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // they look alike.
    EXPECT_TRUE (handle (1).getHandleImage() == handle (2).getHandleImage()) << "HPF and LPF share one image";
    setNa (SCALE_FACTOR, 1.5);
    // At scale 1 the markers are 12 and 16 wide, so 1.5 gives 18 and 24. The images are drawn at
    // twice the basic size, 24 and 32, and are not drawn again when the scale changes.
    for (int band : { 1, 2 })
        EXPECT_EQ (handle (band).getBounds().getWidth(), 18.0f) << "band " << band;
    for (int band : { 4, 8, 16, 32 })
    {
        EXPECT_EQ (handle (band).getBounds().getWidth(), 24.0f) << "band " << band;
        EXPECT_EQ (handle (band).getHandleImage().getWidth(), 32) << "band " << band;
    }
    // 85 * 1.5 = 127.5, so the box width depends on rounding to a whole pixel.
    EXPECT_EQ (handle (4).getTextBox()->getWidth(), juce::roundToInt (85 * 1.5));
    setNa (SCALE_FACTOR, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (handle (4).getBounds().getWidth(), 16.0f) << "a broken scale reads as 1";
}

TEST_F (ChartHandleTest, BoxesStayInsideTheChartNearItsEdges)
{
    set (HPF_ENGAGE, 1.0f);
    set (HPF_FREQUENCY, 20.0f);
    set (LPF_ENGAGE, 1.0f);
    set (LPF_FREQUENCY, 20000.0f);
    // The range now ends exactly at the two cutoffs, which puts the markers on the first and last
    // column, where a box centred on its marker would stick out.
    root->setFreqRange ({ 20.0f, 20000.0f }, true);
    root->resized(); // what the chart panel does after a new range
    EXPECT_EQ (handle (1).getTextBox()->getX(), 0) << "HPF at the left edge";
    EXPECT_EQ (handle (2).getTextBox()->getRight(), chartWidth) << "LPF at the right edge";
    // Only the box is moved inwards; the marker stays centred on its frequency even though half of
    // it lies past the edge.
    EXPECT_EQ (handle (2).getBounds().getCentreX(), (float) chartWidth);
}

// A value written on another thread reaches the band nodes as a refresh on the
// message thread. While a handle is dragged between two steps of its band
// (switch positions, or the cutoff's 0.1 Hz), a refresh caused by anything but
// the band's own values must leave the dragged position and values alone.
TEST_F (ChartHandleTest, ADraggedHandleStaysPutWhenAnotherValueIsWrittenFromAnotherThread)
{
    struct Band
    {
        int id;
        const char* name;
        int otherBandsValue;
        float otherValue;
    };
    // The other value belongs to a different band in each row and is not shared with the dragged
    // one. LO BOOST and LO CUT share LO_HZ, so neither of them uses it here.
    const Band bands[] {
        { 1, "HPF", LPF_FREQUENCY, 3000.0f },
        { 2, "LPF", HPF_FREQUENCY, 80.0f },
        { 4, "LO BOOST", HI_CUT, 4.0f },
        { 8, "LO CUT", HI_BOOST_KHZ, 2.0f },
        { 16, "HI BOOST", LO_HZ, 3.0f },
        { 32, "HI CUT", HPF_SLOPE, 0.0f },
    };
    struct Write
    {
        const char* what;
        int index; // -1: the other band's value
        float value;
    };
    const Write writes[] { { "ENGAGE, unchanged", ENGAGE, 1.0f }, { "ENGAGE, off", ENGAGE, 0.0f }, { "another band's value", -1, 0.0f } };

    for (const auto& band : bands)
    {
        for (const auto& write : writes)
        {
            SCOPED_TRACE (std::string (band.name) + " dragged, " + write.what + " written");
            // The round before may have left ENGAGE off, and "unchanged" has to write 1 over 1.
            set (ENGAGE, 1.0f);
            set (LO_HZ, 1.0f); // 30 Hz: LO BOOST and LO CUT start between steps
            auto& h = handle (band.id);
            press (h);
            h.dragTo (h.getBounds().getCentre() + juce::Point<float> (37.0f, -23.0f));
            // Taken after the drag, so these are the positions between steps that the refresh must
            // not replace with values read back from the store.
            const auto x = h.getXValue(), y = h.getYValue(), q = h.getQValue();
            const auto centre = h.getBounds().getCentre();

            const auto index = write.index >= 0 ? write.index : band.otherBandsValue;
            const auto value = write.index >= 0 ? write.value : band.otherValue;
            std::thread host ([&] { set (index, value); });
            host.join();

            // The refresh was asked for before this message, so it has run when it arrives.
            std::atomic<bool> refreshed { false };
            juce::MessageManager::callAsync ([&refreshed] { refreshed = true; });
            ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&] { return refreshed.load(); }));

            EXPECT_FLOAT_EQ (h.getXValue(), x);
            EXPECT_FLOAT_EQ (h.getYValue(), y);
            EXPECT_FLOAT_EQ (h.getQValue(), q);
            EXPECT_EQ (h.getBounds().getCentre(), centre);
            // Ends the drag, so the next round begins with no handle held.
            release (h);
        }
    }
}

} // namespace
