/*
 * Opens real settings windows through the menu bar and closes them by button, key or destruction
 * of the bar. Accept copies the twelve toggles into the store's snapshot flags before the window's
 * onClose runs, while Cancel and Escape leave those flags alone. Deletion comes later through the
 * message loop, so the tests keep a SafePointer and wait on it instead of using the raw pointer
 * again.
 */
#include "plugin/editor/SettingsWindow.h"
#include "support/SettingsWindowsFixture.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

// The snapshot settings window as the menu bar opens it (desktop windows: the
// test command's X server; no window manager, so closes are called directly).
namespace
{
struct SettingsWindowTest : SettingsWindowsFixture
{
    // The scale must be in the store before the menu choice, as the window takes its size from it.
    // The result is null if no snapshot window of this type exists, so callers assert on it first.
    SettingsWindow* open (double scale = 1.0)
    {
        set (SCALE_FACTOR, scale);
        bar->settingsMenuResult (SettingsMenu::snapshotSettings);
        return dynamic_cast<SettingsWindow*> (bar->getSettingsWindows().getSnapshotWindow());
    }

    std::vector<bool> flags()
    {
        std::vector<bool> f;
        // Relies on the twelve snapshot flags having consecutive indices from SNAPSHOT_ENGAGE to
        // SNAPSHOT_HPF_ENGAGE.
        for (int i = SNAPSHOT_ENGAGE; i <= SNAPSHOT_HPF_ENGAGE; ++i)
            f.push_back ((bool) na (i));
        return f;
    }
};

struct SizeCase
{
    double scale;
    int w, h;
};

TEST_F (SettingsWindowTest, OpensAtTheScaleCentredOnTheEditor)
{
    for (auto c : { SizeCase { 0.5, 300, 150 }, SizeCase { 1.0, 600, 300 }, SizeCase { 2.0, 1200, 600 } })
    {
        auto* w = open (c.scale);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getName(), "VT KVQ Snapshot Settings");
        EXPECT_TRUE (w->isOnDesktop() && w->isVisible() && w->isAlwaysOnTop());
        EXPECT_EQ (w->getSettings().getBounds().withZeroOrigin(), juce::Rectangle<int> (c.w, c.h)) << "scale " << c.scale;
        EXPECT_EQ (w->getBounds().getCentre(), editor.getScreenBounds().getCentre()) << "scale " << c.scale;
        juce::Component::SafePointer<juce::Component> safe (w);
        // The window has to be gone before the next turn, because choosing the item while one
        // exists opens no second.
        w->closeButtonPressed();
        EXPECT_TRUE (deleted (safe));
    }
}

TEST_F (SettingsWindowTest, AcceptWritesAllTwelveFlagsThenTheWindowCloses)
{
    // Only the LO Hz flag starts false. It is the fourth of the twelve, hence toggle 3 below.
    for (int i = SNAPSHOT_ENGAGE; i <= SNAPSHOT_HPF_ENGAGE; ++i)
        set (i, i != SNAPSHOT_LO_HZ);

    auto* w = open();
    ASSERT_NE (w, nullptr);
    EXPECT_TRUE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
    auto& c = w->getSettings();
    for (int k = 0; k < SettingsComponent::numFlags; ++k)
        EXPECT_EQ (c.toggles[(size_t) k].getToggleState(), k != 3) << c.toggles[(size_t) k].getButtonText();
    EXPECT_EQ (c.toggles[3].getButtonText(), "LO Hz");

    int closes = 0;
    // The bar's own callback is moved out and called at the end of the replacement. Without that
    // call the bar would not hear of the close, and the open flag would stay set.
    auto menuBarClose = std::move (w->onClose);
    w->onClose = [&] { ++closes; EXPECT_EQ (flags(), std::vector<bool> (12, true)) << "Accept writes first"; menuBarClose(); };

    juce::Component::SafePointer<juce::Component> safe (w);
    c.toggles[3].setToggleState (true, juce::dontSendNotification);
    // triggerClick only posts the click, so nothing has been written or closed when it returns.
    c.acceptButton.triggerClick();
    EXPECT_TRUE (deleted (safe));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (flags(), std::vector<bool> (12, true));
    EXPECT_FALSE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
}

TEST_F (SettingsWindowTest, CancelAndEscapeKeepTheFlagsAndShiftEscapeIsIgnored)
{
    set (SNAPSHOT_GAIN, false);
    const auto before = flags();

    for (bool byKey : { true, false })
    {
        auto* w = open();
        ASSERT_NE (w, nullptr);
        // One toggle is flipped so that a cancel that wrote the toggles after all would change the
        // flags.
        w->getSettings().toggles[0].setToggleState (! w->getSettings().toggles[0].getToggleState(), juce::dontSendNotification);
        juce::Component::SafePointer<juce::Component> safe (w);

        // False tells JUCE that the key was not used; with Shift held, Escape must leave the
        // window open.
        EXPECT_FALSE (w->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (w->isVisible()) << "Shift+Escape";

        if (byKey)
            EXPECT_TRUE (w->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
            w->getSettings().cancelButton.triggerClick();

        EXPECT_TRUE (deleted (safe)) << (byKey ? "Escape" : "Cancel");
        EXPECT_EQ (flags(), before) << (byKey ? "Escape" : "Cancel");
        EXPECT_FALSE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
    }
}

TEST_F (SettingsWindowTest, DestroyingTheBarWithBothWindowsOpenRunsNoClose)
{
    auto* s = open();
    ASSERT_NE (s, nullptr);
    bar->settingsMenuResult (SettingsMenu::analyserSettings);
    auto* a = dynamic_cast<SelfClosingWindow*> (bar->getSettingsWindows().getAnalyserWindow());
    ASSERT_NE (a, nullptr);

    int closes = 0;
    // Both callbacks now only count, so neither window tells the bar that it is closing.
    s->onClose = a->onClose = [&closes] { ++closes; };
    juce::Component::SafePointer<juce::Component> ss (s), sa (a);
    s->closeButtonPressed(); // closing: its deletion waits for the message loop
    // Clears what the explicit close counted. From here on, any call would come from destroying
    // the bar or from the pending deletion.
    closes = 0;
    bar.reset();
    // The open analyser window goes with the bar at once, while the one already closing still
    // needs the message loop.
    EXPECT_EQ (sa.getComponent(), nullptr);
    EXPECT_TRUE (deleted (ss));
    EXPECT_EQ (closes, 0);
}
}
