#include "plugin/editor/MenuBar.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/shared/CommandIds.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
    // Takes every command the bar posts, in order, before anyone else sees it.
    struct CommandRecorder : juce::CommandListener
    {
        std::vector<juce::String> ids;
        bool handleCommand (juce::VtCommand* c) override   { ids.push_back (c->getCommandID().toString()); return true; }
    };

    // Settings windows that are plain components: the bar's only window makers.
    struct WindowCountingBar : MenuBar
    {
        using MenuBar::MenuBar;
        int snapshotWindowsMade = 0, analyserWindowsMade = 0;

        juce::Component* createSnapshotSettingsWindow (std::function<void()>) override
        {
            ++snapshotWindowsMade;
            return new juce::Component ("snapshot settings");
        }

        juce::Component* createAnalyserSettingsWindow (std::function<void()>) override
        {
            ++analyserWindowsMade;
            return new juce::Component ("analyser settings");
        }
    };

    bool hasDisplay()   { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

    struct MenuItem
    {
        juce::String text;
        int id;
        bool enabled, ticked;
    };

    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (! item.isSeparator && ! item.isSectionHeader)
                items.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked });
        }
        return items;
    }

    // A menu as text: "A(a), C(D(d)), r" with separators left out.
    juce::String outline (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.subMenu != nullptr)
                parts.add (item.text + "(" + outline (*item.subMenu) + ")");
            else if (! item.isSeparator && ! item.isSectionHeader)
                parts.add (item.text);
        }
        return parts.joinIntoString (", ");
    }

    std::function<void()> actionOf (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().action;
        ADD_FAILURE() << "no item " << text;
        return [] {};
    }
}

struct MenuBarFixture : ProcessorFixture
{
    KVQq_LAF laf;
    CommandRecorder commands;
    std::unique_ptr<WindowCountingBar> bar;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        home.getPresetFolder().deleteRecursively();   // the factory presets are not this test's
    }

    void TearDown() override
    {
        bar.reset();
        processor->juce::CommandManager::removeListener (&commands);
        ProcessorFixture::TearDown();
    }

    WindowCountingBar& makeBar()
    {
        bar = std::make_unique<WindowCountingBar> (nullptr, processor.get(), &store(), &laf);
        bar->setBounds (0, 0, 2664, 50);
        processor->juce::CommandManager::addListener (&commands);
        return *bar;
    }

    std::vector<juce::String> postedCommands()
    {
        for (int i = 0; i < 100 && processor->getNumQueuedCommands() > 0; ++i)
            processor->dispatchPendingCommand();
        return std::exchange (commands.ids, {});
    }

    juce::var na (int index)   { return store().getNonAutomatableValue (index); }
};

//==============================================================================
TEST_F (MenuBarFixture, OwnTogglesSitLeftOfTheUnitButtonAndLightYellow)
{
    auto& b = makeBar();
    EXPECT_EQ (b.analyserSettingsButton.getBounds(), juce::Rectangle<int> (2534, 0, 50, 50));
    EXPECT_EQ (b.analyserButton.getBounds(), juce::Rectangle<int> (2454, 0, 80, 50));
    EXPECT_EQ (b.auditionButton.getBounds(), juce::Rectangle<int> (2309, 0, 50, 50));
    EXPECT_EQ (b.auditionButton.getToggledColour(), juce::Colour (0xfffee205u));
    EXPECT_EQ (b.getButton (juce::VtMainMenu::undoButton)->getToggledColour(), juce::Colour (0xffd63232u));

    // The preset name sits centred between the settings button and undo.
    const int left = b.presetNameButton.getX() - 50, right = b.getButton (juce::VtMainMenu::undoButton)->getX() - b.presetNameButton.getRight();
    EXPECT_LE (std::abs (left - right), 1) << left << " vs " << right;
    EXPECT_EQ (b.presetNameButton.getWidth(), 532);
}

TEST_F (MenuBarFixture, EachButtonPostsItsCommand)
{
    auto& b = makeBar();
    for (int i : { juce::VtMainMenu::undoButton, juce::VtMainMenu::redoButton, juce::VtMainMenu::copyButton,
                   juce::VtMainMenu::pasteButton, juce::VtMainMenu::resetButton })
        b.getButton (i)->onClick();

    EXPECT_EQ (postedCommands(), (std::vector<juce::String> { "undo", "redo", "copy", "paste", "resetPreset" }));

    juce::VtCommand selector (CommandIds::showDeviceSelector), other (CommandIds::copy);
    EXPECT_TRUE (b.handleCommand (&selector));
    EXPECT_FALSE (b.handleCommand (&other));
}

TEST_F (MenuBarFixture, MirrorsTheStoreAndWritesItsToggles)
{
    auto& b = makeBar();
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

    const bool analyserOn = (bool) na (ANALYSER_ON_OFF);
    b.analyserButton.setToggleState (! analyserOn, juce::dontSendNotification);   // as the click flips it
    b.analyserButton.onClick();
    EXPECT_EQ ((bool) na (ANALYSER_ON_OFF), ! analyserOn);
}

TEST_F (MenuBarFixture, SnapshotFollowsTheStoreClampedAndWritesWithAGesture)
{
    auto& b = makeBar();
    store().setAutomatableValue (nullptr, SNAPSHOT, 40.0f);
    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("32"));
    store().setAutomatableValue (nullptr, SNAPSHOT, -3.0f);
    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("1"));

    ParamsRecorder recorder;
    store().addAutomatableListener (&recorder, SNAPSHOT, true);
    b.setSnapshotIndex (4);
    b.nextSnapshotButton.onClick();
    store().removeAutomatableListener (&recorder, SNAPSHOT);

    EXPECT_EQ (recorder.events, (std::vector<ParamsEvent> { { ParamsEvent::begin, SNAPSHOT }, { ParamsEvent::change, SNAPSHOT, 5.0f },
                                                             { ParamsEvent::end, SNAPSHOT } }));
    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("6"));
}

TEST_F (MenuBarFixture, ASnapshotChangeHeardOffTheMessageThreadWaitsForIt)
{
    auto& b = makeBar();
    store().setAutomatableValue (nullptr, SNAPSHOT, 7.0f);
    b.setSnapshotIndex (0);

    std::thread host ([&] { b.automatableParamChanged (SNAPSHOT, 7.0f); });
    host.join();

    EXPECT_EQ (b.snapshotNumberLabel.getText(), juce::String ("1")) << "no component is touched off the message thread";
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return b.snapshotNumberLabel.getText() == "8"; }))
        << b.snapshotNumberLabel.getText();
}

TEST_F (MenuBarFixture, AnOpenFlagAtConstructionOpensNoWindow)
{
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    auto& b = makeBar();
    EXPECT_EQ (b.analyserWindowsMade, 0);
    EXPECT_FALSE (b.analyserSettingsButton.getToggleState());

    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, false);
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    EXPECT_EQ (b.analyserWindowsMade, 1);
    EXPECT_TRUE (b.analyserSettingsButton.getToggleState());
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, false);
    EXPECT_EQ (b.getAnalyserSettingsWindow(), nullptr);
}

TEST_F (MenuBarFixture, HoveringAToggleNamesItsValueForTheHint)
{
    auto& b = makeBar();
    b.analyserButton.mouseEnter (SyntheticMouse::at (b.analyserButton, { 5, 5 }));
    EXPECT_EQ ((int) na (NON_AUTOMATABLE_PARAM_ID), (int) ANALYSER_ON_OFF);
    b.analyserButton.mouseExit (SyntheticMouse::at (b.analyserButton, { 5, 5 }));
    EXPECT_EQ ((int) na (NON_AUTOMATABLE_PARAM_ID), -1);

    b.snapshotLabel.mouseEnter (SyntheticMouse::at (b.snapshotLabel, { 5, 5 }));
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

    for (int i = 0; i < 2; ++i)
        paste.mouseUp (SyntheticMouse::event (paste, { 5, 5 }, right, { 5, 5 }, false));

    ASSERT_NE (b.getOpenPasteMenu(), nullptr);
    EXPECT_EQ (b.getOpenPasteMenu()->getNumItems(), 1);
    kvqtest::pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() <= 1; }, 2000);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    actionOf (*b.getOpenPasteMenu(), "Paste to all snapshots")();
    EXPECT_EQ (postedCommands(), (std::vector<juce::String> { "pasteToAll" }));
    juce::PopupMenu::dismissAllActiveMenus();
}

// Another plug-in instance in the same host has a popup open: closing this
// bar closes the bar's own popups and leaves that one alone.
TEST_F (MenuBarFixture, ClosingTheBarClosesOnlyThePopupsItOpened)
{
    if (! hasDisplay())
        GTEST_SKIP() << "popup menus need a display";

    auto* modal = juce::ModalComponentManager::getInstance();
    const int before = modal->getNumModalComponents();
    juce::PopupMenu elsewhere;
    elsewhere.addItem (1, "another instance's item");
    juce::VtOwnedPopupMenu otherInstance;
    otherInstance.show (elsewhere, {});
    ASSERT_TRUE (otherInstance.isOpen());

    auto& b = makeBar();
    b.showSettingsMenu();
    ASSERT_EQ (modal->getNumModalComponents(), before + 2) << "both popups open";

    // Inspected before the message loop runs: under Xvfb an unfocused popup closes itself then.
    bar.reset();
    EXPECT_EQ (modal->getNumModalComponents(), before + 1);
    ASSERT_NE (otherInstance.getWindow(), nullptr);
    EXPECT_TRUE (modal->isModal (otherInstance.getWindow())) << "the other instance's popup stays open";
    EXPECT_TRUE (otherInstance.getWindow()->isVisible());
}

//==============================================================================
// Settings menu

TEST_F (MenuBarFixture, SettingsMenuTicksAndTextsFollowTheStore)
{
    auto& b = makeBar();
    auto first = itemsOf (b.buildSettingsMenu (false)).front();
    EXPECT_EQ (first.text, juce::String ("Hide hints"));
    EXPECT_TRUE (first.ticked);

    b.settingsMenuResult (MenuBar::hints);
    first = itemsOf (b.buildSettingsMenu (false)).front();
    EXPECT_EQ (first.text, juce::String ("Show hints"));
    EXPECT_FALSE (first.ticked);

    struct Case { double scale; const char* ticked; };
    for (auto c : { Case { 1.2499, "125%" }, Case { 1.3, "" }, Case { 0.75, "75%" }, Case { 1.0, "100%" } })
    {
        store().setNonAutomatableValue (nullptr, SCALE_FACTOR, c.scale);
        juce::StringArray ticked;
        for (auto& item : itemsOf (b.buildSettingsMenu (false)))
            if (item.ticked && item.text.endsWith ("%"))
                ticked.add (item.text);
        EXPECT_EQ (ticked.joinIntoString (","), juce::String (c.ticked)) << "scale " << c.scale;
    }

    auto items = itemsOf (b.buildSettingsMenu (true));
    EXPECT_EQ (items.back().text, juce::String ("Plugin version: 1.0.6 build-08-26"));
    EXPECT_FALSE (items.back().enabled);
    EXPECT_EQ (items[items.size() - 3].id, 300);
    EXPECT_EQ (items[items.size() - 2].id, 301);
}

namespace
{
    struct SettingsCase
    {
        const char* name;
        int id;
        bool analyserWindowOpen;                      // before the choice
        std::vector<std::pair<int, juce::var>> writes; // non-automatable values that change
        std::vector<juce::String> commands;
        int snapshotWindows, analyserWindows;         // existing after the choice
    };

    std::ostream& operator<< (std::ostream& os, const SettingsCase& c)   { return os << c.name; }
}

struct SettingsMenuResult : MenuBarFixture, ::testing::WithParamInterface<SettingsCase> {};

TEST_P (SettingsMenuResult, ChangesTheStoreTheQueueAndTheWindows)
{
    const auto& c = GetParam();
    store().setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, false);
    store().setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, false);
    store().setNonAutomatableValue (nullptr, AUDITING_OPTION, false);
    auto& b = makeBar();

    if (c.analyserWindowOpen)
        store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);

    std::vector<juce::var> before;
    for (int i = 0; i < NUM_NON_AUTOMATABLE_PARAMS; ++i)
        before.push_back (na (i));
    postedCommands();

    b.settingsMenuResult (c.id);

    for (int i = 0; i < NUM_NON_AUTOMATABLE_PARAMS; ++i)
    {
        auto expected = before[(size_t) i];
        for (auto& w : c.writes)
            if (w.first == i)
                expected = w.second;
        EXPECT_EQ (na (i).toString(), expected.toString()) << "NA " << i;
    }

    EXPECT_EQ (postedCommands(), c.commands);
    EXPECT_EQ (b.getSnapshotSettingsWindow() != nullptr ? 1 : 0, c.snapshotWindows);
    EXPECT_EQ (b.getAnalyserSettingsWindow() != nullptr ? 1 : 0, c.analyserWindows);
    EXPECT_EQ (b.analyserSettingsButton.getToggleState(), c.analyserWindows == 1);
    EXPECT_EQ (b.auditionButton.getToggleState(), (bool) na (AUDITING_OPTION));
    EXPECT_EQ (b.analyserButton.getToggleState(), (bool) na (ANALYSER_ON_OFF));
}

INSTANTIATE_TEST_SUITE_P (Ids, SettingsMenuResult, ::testing::Values (
    SettingsCase { "75% closes the analyser window", 9, true, { { SCALE_FACTOR, 0.75 }, { ANALYSER_SETTINGS_WINDOW_OPEN, false } }, {}, 0, 0 },
    SettingsCase { "100%", 10, false, { { SCALE_FACTOR, 1.0 } }, {}, 0, 0 },
    SettingsCase { "125%", 11, false, { { SCALE_FACTOR, 1.25 } }, {}, 0, 0 },
    SettingsCase { "150% closes the analyser window", 12, true, { { SCALE_FACTOR, 1.5 }, { ANALYSER_SETTINGS_WINDOW_OPEN, false } }, {}, 0, 0 },
    SettingsCase { "recall hardware", 15, false, {}, { "revertHardwareSettings" }, 0, 0 },
    SettingsCase { "quantize", 16, false, { { QUANTIZE_KNOBS, true } }, {}, 0, 0 },
    SettingsCase { "auto audition moves the button too", 17, false, { { AUDITING_OPTION, true } }, {}, 0, 0 },
    SettingsCase { "snapshot settings on a fresh instance", 101, false, { { SNAPSHOTS_SETTINGS_WINDOW_OPEN, true } }, {}, 1, 0 },
    SettingsCase { "analyser settings", 102, false, { { ANALYSER_SETTINGS_WINDOW_OPEN, true } }, {}, 0, 1 },
    SettingsCase { "analyser settings while open", 102, true, {}, {}, 0, 1 },
    SettingsCase { "analyser on lights its button", 103, false, { { ANALYSER_ON_OFF, true } }, {}, 0, 0 },
    SettingsCase { "hints", 105, false, { { HINTS_VISIBLE, false } }, {}, 0, 0 },
    SettingsCase { "dismissed", 0, false, {}, {}, 0, 0 },
    SettingsCase { "version line", 100, false, {}, {}, 0, 0 },
    SettingsCase { "save preset to file", 300, false, {}, { "Save preset" }, 0, 0 },
    SettingsCase { "load preset from file", 301, false, {}, { "Load preset" }, 0, 0 }),
    [] (const auto& info) { return "id" + std::to_string (info.param.id) + "_" + std::to_string (info.index); });

TEST_F (MenuBarFixture, SnapshotSettingsOpensOnceWhileItsWindowExists)
{
    auto& b = makeBar();
    b.settingsMenuResult (MenuBar::snapshotSettings);
    b.settingsMenuResult (MenuBar::snapshotSettings);
    EXPECT_EQ (b.snapshotWindowsMade, 1);

    delete b.getSnapshotSettingsWindow();   // its user closed it
    b.onSnapshotSettingsWindowClosed();
    EXPECT_FALSE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
    b.settingsMenuResult (MenuBar::snapshotSettings);
    EXPECT_EQ (b.snapshotWindowsMade, 2);
}

TEST_F (MenuBarFixture, ClosingTheEditorClosesItsWindowsAsTheirOwnCloseWould)
{
    auto& b = makeBar();
    b.settingsMenuResult (MenuBar::snapshotSettings);
    b.settingsMenuResult (MenuBar::analyserSettings);
    juce::Component::SafePointer<juce::Component> s (b.getSnapshotSettingsWindow()), a (b.getAnalyserSettingsWindow());
    bar.reset();

    EXPECT_EQ (s.getComponent(), nullptr);
    EXPECT_EQ (a.getComponent(), nullptr);
    EXPECT_FALSE ((bool) na (SNAPSHOTS_SETTINGS_WINDOW_OPEN));
    EXPECT_FALSE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN));
}

//==============================================================================
// Presets

struct MenuBarPresets : MenuBarFixture
{
    juce::File folder;

    void SetUp() override
    {
        MenuBarFixture::SetUp();
        folder = home.getPresetFolder();
        for (auto path : { "A/a.vtrp", "C/D/d.vtrp", "r.vtrp", "x.y.vtrp", "Q.VTRP" })
            writePreset (path);
        folder.getChildFile ("B").createDirectory();
        ASSERT_TRUE (folder.getChildFile ("C").createSymbolicLink (folder.getChildFile ("C/D/loop"), true));
    }

    void writePreset (const char* path)   { writeBytes (folder.getChildFile (path), stateOf (*processor)); }

    juce::String shownPath()   { return na (SELECTED_PRESET).toString(); }
    juce::String shownName()   { return bar->presetNameButton.getText(); }
    void settle()              { ProcessorFixture::settle (*processor); }
};

TEST_F (MenuBarPresets, MenuAndArrowsShowTheSameFilesInTheSameOrder)
{
    auto& b = makeBar();
    auto menu = b.buildPresetMenu();
    EXPECT_EQ (outline (menu), juce::String ("A(a), C(D(d)), Q, r, x.y, Save as..., Open preset from file..., Show preset folder..."));

    juce::StringArray walked;
    b.nextPresetButton.onClick();   // from "Default": the first file
    for (int i = 0; i < 6; ++i)
    {
        settle();
        walked.add (shownName());
        b.nextPresetButton.onClick();
    }
    EXPECT_EQ (walked.joinIntoString (","), juce::String ("a,d,Q,r,x.y,x.y"));
    EXPECT_EQ (shownPath(), folder.getChildFile ("x.y.vtrp").getFullPathName());
}

TEST_F (MenuBarPresets, PreviousFromDefaultLoadsTheFirstAndTheLastNextLoadsNothing)
{
    auto& b = makeBar();
    ASSERT_EQ (b.getCurrentPresetIndex(), -1);
    b.previousPresetButton.onClick();
    settle();
    EXPECT_EQ (shownPath(), folder.getChildFile ("A/a.vtrp").getFullPathName());

    b.loadPreset (folder.getChildFile ("x.y.vtrp"));
    settle();
    ParamsRecorder recorder;
    store().addNonAutomatableListener (&recorder, SELECTED_PRESET, true);
    b.nextPresetButton.onClick();
    settle();
    store().removeNonAutomatableListener (&recorder, SELECTED_PRESET);
    EXPECT_TRUE (recorder.events.empty()) << "nothing loaded";
}

TEST_F (MenuBarPresets, FilesAddedBeforeTheShownOneDoNotMisleadTheArrows)
{
    auto& b = makeBar();
    b.loadPreset (folder.getChildFile ("r.vtrp"));
    settle();
    writePreset ("0.vtrp");
    b.rescanPresets();
    b.buildPresetMenu();
    b.nextPresetButton.onClick();
    settle();
    EXPECT_EQ (shownName(), juce::String ("x.y"));
}

TEST_F (MenuBarPresets, ALoadedPresetShowsItsOwnNameWhateverItStored)
{
    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, folder.getChildFile ("A/a.vtrp").getFullPathName());
    writePreset ("r.vtrp");   // saved while a was shown
    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, "Default");
    auto& b = makeBar();

    actionOf (b.buildPresetMenu(), "r")();
    settle();   // delivers what the restore deferred
    EXPECT_EQ (shownPath(), folder.getChildFile ("r.vtrp").getFullPathName());
    EXPECT_EQ (shownName(), juce::String ("r"));
}

TEST_F (MenuBarPresets, OnlyAnAbsolutePathOfAListedFileNamesThePreset)
{
    auto& b = makeBar();
    for (auto text : { "r.vtrp", "C:\\Presets\\r.vtrp", "Default", "" })
    {
        store().setNonAutomatableValue (nullptr, SELECTED_PRESET, juce::String (text));
        EXPECT_EQ (shownName(), juce::String ("Default")) << text;
        EXPECT_EQ (b.getCurrentPresetIndex(), -1) << text;
    }

    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, folder.getChildFile ("R.vtrp").getFullPathName());
    EXPECT_EQ (shownName(), juce::String ("Default")) << "names differ in case here";
    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, folder.getChildFile ("r.vtrp").getFullPathName());
    EXPECT_EQ (shownName(), juce::String ("r"));
}

TEST_F (MenuBarPresets, FixedItemsPostTheirCommandsAndShowTheFolder)
{
    folder.deleteRecursively();
    auto& b = makeBar();
    juce::File revealed;
    b.revealFolder = [&] (const juce::File& f) { revealed = f; };
    auto menu = b.buildPresetMenu();
    EXPECT_EQ (outline (menu), juce::String ("Save as..., Open preset from file..., Show preset folder..."));

    actionOf (menu, "Save as...")();
    actionOf (menu, "Open preset from file...")();
    EXPECT_EQ (postedCommands(), (std::vector<juce::String> { "Save preset", "Load preset" }));

    actionOf (menu, "Show preset folder...")();
    EXPECT_EQ (revealed, folder);
    EXPECT_TRUE (folder.isDirectory()) << "made before it is shown";
}

TEST_F (MenuBarPresets, AMenuChoiceAfterTheEditorClosedDoesNothing)
{
    auto& b = makeBar();
    auto presets = b.buildPresetMenu();
    const auto before = shownPath();
    bar.reset();

    actionOf (presets, "r")();
    actionOf (presets, "Save as...")();
    EXPECT_EQ (shownPath(), before);
    EXPECT_EQ (processor->getNumQueuedCommands(), 0);
}
