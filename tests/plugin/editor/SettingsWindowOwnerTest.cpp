/*
 * Follows the snapshot and analyser settings windows from the menu choice that opens them to their
 * deletion. A window can go by its own close, which clears its open flag at once and leaves
 * deletion to the message loop, or with the bar, which deletes it immediately and clears the flag
 * too.
 */
#include "support/MenuBarFixture.h"
#include "support/TestPrinters.h"

using namespace menubar_test;

// The settings windows' lifetime, driven through the bar's settings menu.
using SettingsWindowOwnerTest = MenuBarFixture;

TEST_F (SettingsWindowOwnerTest, SnapshotSettingsOpensOnceWhileItsWindowExists)
{
    auto& b = makeBar();
    b.getSettingsMenu().choose (SettingsMenu::snapshotSettings);
    b.getSettingsMenu().choose (SettingsMenu::snapshotSettings);
    EXPECT_EQ (windows->snapshotWindowsMade, 1);

    // A SafePointer turns null when its component is deleted, so it can tell a closed window from
    // a deleted one.
    juce::Component::SafePointer<juce::Component> first (windows->getSnapshotWindow());
    windows->snapshotOwnClose(); // its user closed it
    EXPECT_NE (first.getComponent(), nullptr) << "never deleted inside its own close";
    EXPECT_FALSE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
    b.getSettingsMenu().choose (SettingsMenu::snapshotSettings);
    EXPECT_EQ (windows->snapshotWindowsMade, 2);
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return first == nullptr; })) << "the closed window goes with the message loop";
}

TEST_F (SettingsWindowOwnerTest, ClosingTheEditorClosesItsWindowsAsTheirOwnCloseWould)
{
    auto& b = makeBar();
    b.getSettingsMenu().choose (SettingsMenu::snapshotSettings);
    b.getSettingsMenu().choose (SettingsMenu::analyserSettings);
    juce::Component::SafePointer<juce::Component> s (windows->getSnapshotWindow()), a (windows->getAnalyserWindow());
    bar.reset();

    EXPECT_EQ (s.getComponent(), nullptr);
    EXPECT_EQ (a.getComponent(), nullptr);
    EXPECT_FALSE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
    EXPECT_FALSE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN));
}

TEST_F (SettingsWindowOwnerTest, AWindowsOwnCloseAfterItsOwnerWentChangesNothing)
{
    auto& b = makeBar();
    b.getSettingsMenu().choose (SettingsMenu::analyserSettings);
    // A copy of the callback, which stays callable after the bar and the window are gone.
    const auto ownClose = windows->analyserOwnClose;
    bar.reset();

    // Set back to true so that a late close that still wrote false to the store would be seen.
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    ownClose();
    EXPECT_TRUE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN)) << "a close queued before the editor went reaches nothing";
}
