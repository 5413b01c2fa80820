/*
 * Exercises the menu bar through a fixture that supplies the store, collects posted commands and
 * counts the windows made. Most tests call a button's handler or a mouse method directly, then
 * read back the store, the commands or the bar's components. Changes made on the message thread
 * show at once, while one heard on another thread appears only after the message loop has run. The
 * two popup tests need a display and are skipped without one.
 */
#include "support/MenuBarFixture.h"
#include "plugin/shared/CommandIds.h"
#include "support/TestPrinters.h"
#include <thread>

using namespace menubar_test;

TEST_F (MenuBarFixture, OwnTogglesSitLeftOfTheUnitButtonAndLightYellow)
{
    auto& b = makeBar();
    // The analyser button ends at 2454 + 80 = 2534, exactly where its settings button begins.
    EXPECT_EQ (b.analyserSettingsButton.getBounds(), juce::Rectangle<int> (2534, 0, 50, 50));
    EXPECT_EQ (b.analyserButton.getBounds(), juce::Rectangle<int> (2454, 0, 80, 50));
    EXPECT_EQ (b.auditionButton.getBounds(), juce::Rectangle<int> (2309, 0, 50, 50));
    EXPECT_EQ (b.auditionButton.getToggledColour(), juce::Colour (0xfffee205u));
    EXPECT_EQ (b.getButton (juce::VtMainMenu::undoButton)->getToggledColour(), juce::Colour (0xffd63232u));

    // The preset name sits centred between the settings button and undo.
    const int left = b.presetNameButton.getX() - 50, right = b.getButton (juce::VtMainMenu::undoButton)->getX() - b.presetNameButton.getRight();
    // Centring in an odd number of spare pixels leaves one side a pixel wider.
    EXPECT_LE (std::abs (left - right), 1) << left << " vs " << right;
    EXPECT_EQ (b.presetNameButton.getWidth(), 532);
}

TEST_F (MenuBarFixture, EachButtonPostsItsCommand)
{
    auto& b = makeBar();
    for (int i : { juce::VtMainMenu::undoButton, juce::VtMainMenu::redoButton, juce::VtMainMenu::copyButton,
                   juce::VtMainMenu::pasteButton, juce::VtMainMenu::resetButton })
        b.getButton (i)->onClick();

    // The whole list is compared, so an extra command or a changed order fails as well.
    EXPECT_EQ (postedCommands(), (std::vector<juce::String> { "undo", "redo", "copy", "paste", "resetPreset" }));

    juce::VtCommand selector (CommandIds::showDeviceSelector), other (CommandIds::copy);
    // The bar takes the device selector command itself. It turns copy down, although its own
    // button posts that one.
    EXPECT_TRUE (b.handleCommand (&selector));
    EXPECT_FALSE (b.handleCommand (&other));
}

TEST_F (MenuBarFixture, MirrorsTheStoreAndWritesItsToggles)
{
    auto& b = makeBar();
    // Undo and redo get opposite values, so a bar that mixed up the two would be noticed.
    store().setNonAutomatableValue (nullptr, CAN_UNDO, false);
    store().setNonAutomatableValue (nullptr, CAN_REDO, true);
    store().setNonAutomatableValue (nullptr, CAN_PASTE, false);
    store().setNonAutomatableValue (nullptr, AUDITING_OPTION, true);
    store().setNonAutomatableValue (nullptr, IS_CONNECTED, true);
    EXPECT_FALSE (b.getButton (juce::VtMainMenu::undoButton)->isEnabled());
    EXPECT_TRUE (b.getButton (juce::VtMainMenu::redoButton)->isEnabled());
    EXPECT_FALSE (b.getButton (juce::VtMainMenu::pasteButton)->isEnabled());
    EXPECT_TRUE (b.auditionButton.getToggleState());
    EXPECT_EQ (b.getUsbButton().getNormalColour(), juce::Colour (0xff0092ffu));

    // Read first, so the test holds whichever way the option starts out.
    const bool analyserOn = (bool) na (ANALYSER_ON_OFF);
    b.analyserButton.setToggleState (! analyserOn, juce::dontSendNotification); // as the click flips it
    // The handler reads the state the button has after the flip, hence the order of these two
    // lines.
    b.analyserButton.onClick();
    EXPECT_EQ ((bool) na (ANALYSER_ON_OFF), ! analyserOn);
}

TEST_F (MenuBarFixture, SnapshotFollowsTheStoreClampedAndWritesWithAGesture)
{
    auto& b = makeBar();
    // The stored index counts from 0 and the label from 1. 40 is held at 31 and shown as 32; -3 is
    // held at 0 and shown as 1.
    store().setAutomatableValue (nullptr, SNAPSHOT, 40.0f);
    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("32"));
    store().setAutomatableValue (nullptr, SNAPSHOT, -3.0f);
    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("1"));

    ParamsRecorder recorder;
    store().addAutomatableListener (&recorder, SNAPSHOT, true);
    // The recorder is already listening, yet the events below contain no 4: this call moves the
    // bar without writing to the store. The next button then writes 4 + 1 = 5, shown as 6.
    b.setSnapshotIndex (4);
    b.nextSnapshotButton.onClick();
    // Removed while the recorder still exists, since the store would otherwise keep a pointer to a
    // local that is gone.
    store().removeAutomatableListener (&recorder, SNAPSHOT);

    EXPECT_EQ (recorder.events, (std::vector<ParamsEvent> { { ParamsEvent::gestureBegin, SNAPSHOT }, { ParamsEvent::change, SNAPSHOT, 5.0f }, { ParamsEvent::gestureEnd, SNAPSHOT } }));
    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("6"));
}

TEST_F (MenuBarFixture, ASnapshotChangeHeardOffTheMessageThreadWaitsForIt)
{
    auto& b = makeBar();
    store().setAutomatableValue (nullptr, SNAPSHOT, 7.0f);
    // Puts the label back to 1 while the store stays at 7, so the 8 expected later can come only
    // from the notification below.
    b.setSnapshotIndex (0);

    // Calls the listener method directly, as a host's thread would reach it.
    std::thread host ([&] { b.automatableParamChanged (SNAPSHOT, 7.0f); });
    host.join();

    // The thread has been joined, so nothing races with this read, and the message loop has not
    // run yet.
    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("1")) << "no component is touched off the message thread";
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return b.snapshotNumberLabel.getText() == "8"; }))
        << b.snapshotNumberLabel.getText();
}

TEST_F (MenuBarFixture, AnOpenFlagAtConstructionOpensNoWindow)
{
    // Set before the bar exists: a flag left on is not a request to open the window.
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    auto& b = makeBar();
    EXPECT_EQ (windows->analyserWindowsMade, 0);
    EXPECT_FALSE (b.analyserSettingsButton.getToggleState());

    // Switched off first, so that the next write is a real change from off to on.
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, false);
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    EXPECT_EQ (windows->analyserWindowsMade, 1);
    EXPECT_TRUE (b.analyserSettingsButton.getToggleState());
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, false);
    // Clearing the flag also removes the window, so that no pointer to it is handed out any more.
    EXPECT_EQ (windows->getAnalyserWindow(), nullptr);
}

TEST_F (MenuBarFixture, HoveringAToggleNamesItsValueForTheHint)
{
    auto& b = makeBar();
    b.analyserButton.mouseEnter (SyntheticMouse::at (b.analyserButton, { 5, 5 }));
    EXPECT_EQ ((int) na (NON_AUTOMATABLE_PARAM_ID), (int) ANALYSER_ON_OFF);
    b.analyserButton.mouseExit (SyntheticMouse::at (b.analyserButton, { 5, 5 }));
    // -1 means that no parameter is hovered.
    EXPECT_EQ ((int) na (NON_AUTOMATABLE_PARAM_ID), -1);

    b.snapshotLabel.mouseEnter (SyntheticMouse::at (b.snapshotLabel, { 5, 5 }));
    // The label names SNAPSHOT_VISIBLE here, not the SNAPSHOT parameter itself.
    EXPECT_EQ ((int) na (NON_AUTOMATABLE_PARAM_ID), (int) SNAPSHOT_VISIBLE);
    b.snapshotLabel.mouseExit (SyntheticMouse::at (b.snapshotLabel, { 5, 5 }));
    EXPECT_EQ ((int) na (NON_AUTOMATABLE_PARAM_ID), -1);
}

TEST_F (MenuBarFixture, RightClickingPasteTwiceLeavesOnePopupWhoseItemPostsOnce)
{
    if (! hasDisplay())
        GTEST_SKIP() << "popup menus need a display";

    auto& b = makeBar();
    auto& paste = *b.getButton (juce::VtMainMenu::pasteButton);
    // A real release runs the click handler inside the button's right-click window.
    paste.onMouseUp = [&] { paste.onClick(); };
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    // The second click arrives while the first popup is still open, so the bar has to replace it
    // and not stack another on top.
    for (int i = 0; i < 2; ++i)
        paste.mouseUp (SyntheticMouse::event (paste, { 5, 5 }, right, { 5, 5 }, false));

    ASSERT_NE (b.getOpenPasteMenu(), nullptr);
    EXPECT_EQ (b.getOpenPasteMenu()->getNumItems(), 1);
    // The replaced popup may need the message loop to finish closing. This wait also ends when
    // none is left or the limit runs out, so the line after it checks for exactly one.
    kvqtest::pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() <= 1; }, 2000);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    // Runs the item's action directly, without a click. A single command in the list shows that
    // opening the menu twice did not register the action twice.
    actionOf (*b.getOpenPasteMenu(), "Paste to all snapshots")();
    EXPECT_EQ (postedCommands(), (std::vector<juce::String> { "pasteToAll" }));
    // Modal state belongs to the whole process, so an open popup would carry over into later
    // tests.
    juce::PopupMenu::dismissAllActiveMenus();
}

// Another plug-in instance in the same host has a popup open: closing this
// bar closes the bar's own popups and leaves that one alone.
TEST_F (MenuBarFixture, ClosingTheBarClosesOnlyThePopupsItOpened)
{
    if (! hasDisplay())
        GTEST_SKIP() << "popup menus need a display";

    auto* modal = juce::ModalComponentManager::getInstance();
    // Counted relative to what is already open, not from zero.
    const int before = modal->getNumModalComponents();
    juce::PopupMenu elsewhere;
    elsewhere.addItem (1, "another instance's item");
    // Owned by the test and not by the bar, it plays the part of the other instance's popup.
    juce::VtOwnedPopupMenu otherInstance;
    otherInstance.show (elsewhere, {});
    ASSERT_TRUE (otherInstance.isOpen());

    auto& b = makeBar();
    b.showSettingsMenu();
    ASSERT_EQ (modal->getNumModalComponents(), before + 2) << "both popups open";

    // Inspected before the message loop runs: under Xvfb an unfocused popup closes itself then.
    bar.reset();
    // Exactly one popup fewer than before the reset.
    EXPECT_EQ (modal->getNumModalComponents(), before + 1);
    ASSERT_NE (otherInstance.getWindow(), nullptr);
    // The count alone cannot tell which of the two popups survived, so the window itself is
    // checked.
    EXPECT_TRUE (modal->isModal (otherInstance.getWindow())) << "the other instance's popup stays open";
    EXPECT_TRUE (otherInstance.getWindow()->isVisible());
}
