/*
 * Exercises the corner handle that scales the editor. With a design size set, a drag does not
 * resize the editor but writes a scale factor to the store; without one, it resizes the target
 * component directly. A press also closes the analyser settings, and a press with ctrl resets the
 * scale. The tests send synthetic mouse events and read the resulting writes from a recorder
 * listening to the store.
 */
#include "library/editor/VT_MyResizableCornerComponent.h"
#include "support/ImageProbe.h"
#include "support/StoreFixture.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::VT_MyResizableCornerComponent;

// The handle on a real product store, scaling a stand-in editor of the default
// size (1332 x 262: hints shown, design height 262).
struct ResizeCorner : StoreFixture
{
    juce::Component editor;
    std::unique_ptr<VT_MyResizableCornerComponent> corner;
    ParamsRecorder watcher;

    // The base class goes first because the handle and the listener registrations need its store.
    void SetUp() override
    {
        StoreFixture::SetUp();
        editor.setBounds (0, 0, 1332, 262);
        corner = std::make_unique<VT_MyResizableCornerComponent> (&editor, store.get());
        // Design size, then smallest and largest size. The limits are 0.5 and 2 times the design
        // size, which bounds the scale to the same range.
        corner->setSizeLimits (1332, 262, 666, 131, 2664, 524);
        corner->setFixedAspectRatio (1332.0 / 262.0);
        corner->setBounds (1314, 244, 18, 18);
        for (int index : { SCALE_FACTOR, ANALYSER_SETTINGS_WINDOW_OPEN })
            store->addNonAutomatableListener (&watcher, index, true);
    }

    // Runs in the reverse order of SetUp: listeners and handle let go of the store before the base
    // class tears it down.
    void TearDown() override
    {
        for (int index : { SCALE_FACTOR, ANALYSER_SETTINGS_WINDOW_OPEN })
            store->removeNonAutomatableListener (&watcher, index);
        corner.reset();
        StoreFixture::TearDown();
    }

    // Returns the values written to one index, oldest first, since the last time the events were
    // cleared.
    std::vector<juce::var> writesOf (int index) const
    {
        std::vector<juce::var> v;
        for (auto& e : watcher.events)
            if (e.index == index)
                v.push_back (e.var);
        return v;
    }

    void press (juce::ModifierKeys keys = {}) { corner->mouseDown (SyntheticMouse::press (*corner, { 9, 9 }, keys)); }
    // Offsets count from the press point (9, 9), not from the previous drag, so successive calls
    // do not add up.
    void dragBy (float dx, float dy = 0.0f)
    {
        corner->mouseDrag (SyntheticMouse::dragTo (*corner, { 9, 9 }, { 9 + dx, 9 + dy }));
    }
    void release() { corner->mouseUp (SyntheticMouse::press (*corner, { 9, 9 })); }

    // Paints the handle alone on an 18 x 18 image. A result of 0 means the pixel stayed
    // transparent.
    juce::uint32 pixelNearCorner()
    {
        auto image = ImageProbe::paint (18, 18, [&] (juce::Graphics& g) { corner->paint (g); });
        return ImageProbe::argb (image, 16, 16);
    }
};

TEST_F (ResizeCorner, HitRuleIsTheTriangleWithAQuarterBandAboveIt)
{
    // At 18 x 18 the rule is y >= 14 - x, where 14 is 18 less a whole-pixel quarter of 4. At 9 x 9
    // the quarter is 2, which gives the 7 used below.
    EXPECT_TRUE (corner->hitTest (0, 14));
    EXPECT_FALSE (corner->hitTest (0, 13));
    EXPECT_TRUE (corner->hitTest (17, 0)) << "y >= 14 - 17 holds for every row";

    corner->setBounds (0, 0, 9, 9);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            EXPECT_EQ (corner->hitTest (x, y), y >= 7 - x) << "(" << x << ", " << y << ") on 9 x 9";

    corner->setBounds (0, 0, 0, 0);
    EXPECT_FALSE (corner->hitTest (0, 0)) << "no width hits nothing";
}

TEST_F (ResizeCorner, TriangleShowsOnlyWhileTheMouseIsOverTheEditor)
{
    EXPECT_EQ (pixelNearCorner(), 0u) << "before the mouse entered";

    store->setNonAutomatableValue (nullptr, MOUSE_OVER_EDITOR, true);
    EXPECT_EQ (pixelNearCorner(), 0xffe8e8e8u);

    store->setNonAutomatableValue (nullptr, MOUSE_OVER_EDITOR, false);
    EXPECT_EQ (pixelNearCorner(), 0u);
}

TEST_F (ResizeCorner, HorizontalDragWritesAScaleWithinTheRange)
{
    struct Case
    {
        float dx, dy;
        double scale;
    };
    const Case cases[] {
        // clang-format off
        { 333.0f, 0.0f, 1.25 },
        { -1000.0f, 0.0f, 0.5 },      // the smallest scale
        { 5000.0f, 0.0f, 2.0 },       // the largest
        { 0.0f, 300.0f, 1.0 },        // only the width counts
        { 133.4f, -50.0f, 1465.0 / 1332.0 },   // rounded to whole pixels
        // clang-format on
    };

    // The scale is (1332 + dx) / 1332 after rounding and clamping: 1665 / 1332 is 1.25, and 1332 -
    // 1000 = 332 is raised to 666, or 0.5. The base is the editor's actual width, not the stored
    // scale: the fourth case follows a stored 2.0 and still yields 1.0.
    for (auto& c : cases)
    {
        watcher.events.clear();
        press();
        dragBy (c.dx, c.dy);
        release();
        auto writes = writesOf (SCALE_FACTOR);
        // One write per gesture means that neither the plain press nor the release writes a scale.
        ASSERT_EQ (writes.size(), 1u) << "dx " << c.dx;
        EXPECT_NEAR ((double) writes[0], c.scale, 1e-6) << "dx " << c.dx << " dy " << c.dy;
        EXPECT_TRUE (writes[0].isDouble());
    }
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1332, 262)) << "the editor resizes itself";
}

TEST_F (ResizeCorner, CtrlPressWritesOneAndLaterDragsWriteNothing)
{
    // Starts away from 1, so the reset is a real change of value.
    store->setNonAutomatableValue (nullptr, SCALE_FACTOR, 1.5);
    watcher.events.clear();

    press (SyntheticMouse::ctrl);
    dragBy (200.0f);
    dragBy (-300.0f);
    release();

    auto writes = writesOf (SCALE_FACTOR);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ ((double) writes[0], 1.0);

    press();
    dragBy (333.0f);
    // The events were not cleared, so the count includes the reset from the ctrl press.
    EXPECT_EQ (writesOf (SCALE_FACTOR).size(), 2u) << "the next plain press drags again";
}

TEST_F (ResizeCorner, AnyPressClosesTheAnalyserSettingsOnlyWhenOpen)
{
    press();
    release();
    EXPECT_TRUE (writesOf (ANALYSER_SETTINGS_WINDOW_OPEN).empty()) << "already closed";

    for (auto keys : { SyntheticMouse::none, SyntheticMouse::ctrl })
    {
        // Each press closes the window, so it is opened again for every round. The recorder hears
        // this write as well, hence the clear after it.
        store->setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
        watcher.events.clear();
        press (keys);
        release();
        auto writes = writesOf (ANALYSER_SETTINGS_WINDOW_OPEN);
        ASSERT_EQ (writes.size(), 1u) << "ctrl " << keys.isCtrlDown();
        EXPECT_EQ (writes[0], juce::var (false));
    }
}

TEST_F (ResizeCorner, ADeletedEditorTurnsPressesAndDragsIntoNothing)
{
    juce::Component* gone = new juce::Component();
    VT_MyResizableCornerComponent orphan (gone, store.get());
    orphan.setSizeLimits (1332, 262, 666, 131, 2664, 524);
    delete gone;
    // With the window open, a press on a live editor would write false, so an empty record proves
    // the press did nothing.
    store->setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    watcher.events.clear();

    orphan.mouseDown (SyntheticMouse::press (orphan, { 5, 5 }));
    orphan.mouseDrag (SyntheticMouse::dragTo (orphan, { 5, 5 }, { 300, 5 }));
    EXPECT_TRUE (watcher.events.empty());
}

TEST_F (ResizeCorner, WithoutADesignSizeItResizesThroughTheConstrainer)
{
    juce::Component plain;
    plain.setBounds (10, 20, 300, 100);
    VT_MyResizableCornerComponent handle (&plain, store.get());
    // A design size of 0 x 0 selects direct resizing, within 100 x 50 to 400 x 150.
    handle.setSizeLimits (0, 0, 100, 50, 400, 150);
    handle.setBounds (0, 0, 18, 18);

    handle.mouseDown (SyntheticMouse::press (handle, { 9, 9 }));
    // The drag asks for 800 x 180. With no aspect ratio set, each side is clamped separately to
    // 400 and 150, and the top left corner stays put.
    handle.mouseDrag (SyntheticMouse::dragTo (handle, { 9, 9 }, { 509, 9 + 80 }));
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (10, 20, 400, 150));
    EXPECT_TRUE (writesOf (SCALE_FACTOR).empty());
}
