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

    delete windows->getSnapshotWindow();   // its user closed it
    windows->snapshotOwnClose();
    EXPECT_FALSE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
    b.getSettingsMenu().choose (SettingsMenu::snapshotSettings);
    EXPECT_EQ (windows->snapshotWindowsMade, 2);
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
    const auto ownClose = windows->analyserOwnClose;
    bar.reset();

    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    ownClose();
    EXPECT_TRUE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN)) << "a close queued before the editor went reaches nothing";
}
