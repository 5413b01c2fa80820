#include "plugin/editor/VtSnapshotsAnimated.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::VtSnapshots;
using juce::VtSnapshotsAnimated;

// The slides run on the desktop animator's own clock: the tests wait for the
// states to change (bounded), never for a duration.
struct SnapshotsSlide : ::testing::Test
{
    VtSnapshotsAnimated panel;
    int shownChanges = 0;

    void SetUp() override
    {
        panel.setBounds (0, 0, 2664, 180);
        panel.onShownChanged = [this] { ++shownChanges; };
        panel.setShown (false, false);
        shownChanges = 0;
    }

    bool waitFor (std::function<bool()> condition) { return kvqtest::pumpMessagesUntil (condition, 5000); }
    int stripY() { return panel.getSnapshots().getY(); }
};

TEST_F (SnapshotsSlide, ShowMakesRoomWaitsThenSlidesDown)
{
    panel.setShown (true, true);
    EXPECT_EQ (shownChanges, 1) << "room first";
    EXPECT_TRUE (panel.isWaiting());
    EXPECT_EQ (stripY(), -180);

    panel.setShown (true, true);
    EXPECT_TRUE (panel.isWaiting()) << "a second show keeps the delay";

    panel.endWait();
    ASSERT_TRUE (waitFor ([&] { return panel.getState() == VtSnapshotsAnimated::shown; }));
    EXPECT_EQ (stripY(), 0);
    EXPECT_EQ (shownChanges, 1);
}

TEST_F (SnapshotsSlide, HideSlidesUpPausesThenGivesTheRoomBack)
{
    panel.setShown (true, false);
    shownChanges = 0;
    panel.setShown (false, true);
    EXPECT_EQ (panel.getState(), VtSnapshotsAnimated::slidingOut);
    ASSERT_TRUE (waitFor ([&] { return panel.isWaiting(); })) << "the pause after the slide";
    EXPECT_EQ (stripY(), -180);
    EXPECT_EQ (shownChanges, 0);

    panel.endWait();
    EXPECT_EQ (panel.getState(), VtSnapshotsAnimated::hidden);
    EXPECT_EQ (shownChanges, 1);
    EXPECT_FALSE (panel.getSnapshots().isVisible());
}

TEST_F (SnapshotsSlide, AChangeOfMindMidSlideTurnsRoundWhereTheStripStands)
{
    // The animator's clock is real time: on a loaded machine the whole slide
    // can pass between two looks, leaving no mid-slide to turn at. Such a try
    // says nothing and is made again; the turn is checked on one that did.
    int turnedAt = 0;
    int before = 0;

    for (int attempt = 0; attempt < 50; ++attempt)
    {
        panel.setShown (false, false);
        panel.setShown (true, true);
        panel.endWait();
        ASSERT_TRUE (waitFor ([&] { return stripY() > -150; })) << stripY();

        before = stripY();
        const bool midSlide = panel.getState() == VtSnapshotsAnimated::slidingIn && before < 0;
        panel.setShown (false, true);
        ASSERT_TRUE (waitFor ([&] { return panel.getState() == VtSnapshotsAnimated::slidingOut && ((turnedAt = stripY()), true); }));

        if (midSlide)
            break;
    }

    ASSERT_LT (before, 0) << "no try reached the change of mind before the slide ended";
    EXPECT_GT (turnedAt, -180) << "no jump to either end";
    EXPECT_LE (turnedAt, before) << "turned round where the strip stood";

    ASSERT_TRUE (waitFor ([&] { return panel.isWaiting(); }));
    EXPECT_EQ (stripY(), -180);
}

TEST_F (SnapshotsSlide, HidingDuringTheDelayHidesAtOnce)
{
    panel.setShown (true, true);
    panel.setShown (false, true);
    EXPECT_FALSE (panel.isWaiting());
    EXPECT_EQ (panel.getState(), VtSnapshotsAnimated::hidden);
    EXPECT_EQ (shownChanges, 2);
}

TEST_F (SnapshotsSlide, AResizePlacesAStillStripAtOnce)
{
    panel.setShown (true, false);
    panel.setBounds (0, 0, 1332, 90);
    EXPECT_EQ (panel.getSnapshots().getBounds(), juce::Rectangle<int> (0, 0, 1332, 90));
    panel.setShown (false, false);
    panel.setBounds (0, 0, 2664, 180);
    EXPECT_EQ (panel.getSnapshots().getBounds(), juce::Rectangle<int> (0, -180, 2664, 180));
}

// Every editor of the process shares the desktop's animator: another
// instance's strip sliding must not cut this strip's delay short.
TEST_F (SnapshotsSlide, AnotherStripsSlideLeavesThisStripsDelayAlone)
{
    VtSnapshotsAnimated other;
    other.setBounds (0, 0, 2664, 180);
    other.setShown (true, false);

    panel.setShown (true, true);
    ASSERT_TRUE (panel.isWaiting());
    other.setShown (false, true);
    // What the animator sends as the other strip's slide goes on, delivered
    // now rather than pumped, so that this strip's own delay cannot run out meanwhile.
    juce::Desktop::getInstance().getAnimator().sendSynchronousChangeMessage();

    EXPECT_EQ (panel.getState(), VtSnapshotsAnimated::slidingIn) << "still waiting to slide in";
    EXPECT_TRUE (panel.isWaiting());
    EXPECT_EQ (stripY(), -180);

    panel.endWait();
    ASSERT_TRUE (waitFor ([&] { return panel.getState() == VtSnapshotsAnimated::shown; }));
    EXPECT_EQ (stripY(), 0);
}

// A strip nobody has seen keeps no faces (64 images at the editor's size);
// the first show renders them, and later shows find them.
TEST_F (SnapshotsSlide, TheStripRendersItsFacesWhenItsHolderIsFirstShown)
{
    auto& strip = panel.getSnapshots();
    ASSERT_FALSE (panel.isVisible());
    for (int i = 0; i < VtSnapshots::numSnapshots; ++i)
        EXPECT_FALSE (strip.getButton (i).getFace (false).isValid() || strip.getButton (i).getFace (true).isValid()) << "button " << i;

    panel.setVisible (true);
    for (int i = 0; i < VtSnapshots::numSnapshots; ++i)
        for (bool lit : { false, true })
            EXPECT_EQ (strip.getButton (i).getFace (lit).getBounds(), strip.getButton (i).getLocalBounds()) << "button " << i << (lit ? " on" : " off");

    const auto* rendered = strip.getButton (5).getFace (true).getPixelData();
    panel.setVisible (false);
    panel.setVisible (true);
    EXPECT_EQ (strip.getButton (5).getFace (true).getPixelData(), rendered) << "kept, not rendered again";
}
