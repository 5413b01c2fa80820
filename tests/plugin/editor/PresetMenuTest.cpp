/*
 * Runs the preset menu and the previous and next buttons against a real folder of preset files. A
 * choice or an arrow loads a file, the loaded path lands in SELECTED_PRESET, and the bar derives
 * both the shown name and the current index from that value. Loading defers part of its work, so
 * the tests call settle() between a load and the checks on it.
 */
#include "support/MenuBarFixture.h"
#include "support/TestPrinters.h"

using namespace menubar_test;

// The preset menu and arrows as the bar shows them.
struct PresetMenuTest : MenuBarFixture
{
    juce::File folder;

    void SetUp() override
    {
        MenuBarFixture::SetUp();
        folder = home.getPresetFolder();
        // The set covers a file in a folder, one two folders deep, one at the top, a name with a
        // dot inside and an extension in capitals.
        for (auto path : { "A/a.vtrp", "C/D/d.vtrp", "r.vtrp", "x.y.vtrp", "Q.VTRP" })
            writePreset (path);
        folder.getChildFile ("B").createDirectory();
        // The link C/D/loop points back to C, so a scan that followed links would go round C, D,
        // loop without end.
        ASSERT_TRUE (folder.getChildFile ("C").createSymbolicLink (folder.getChildFile ("C/D/loop"), true));
    }

    // Writes the processor's present state, so the file also carries the SELECTED_PRESET value of
    // that moment.
    void writePreset (const char* path) { writeBytes (folder.getChildFile (path), stateOf (*processor)); }

    juce::String shownPath() { return na (SELECTED_PRESET).toString(); }
    juce::String shownName() { return bar->presetNameButton.getText(); }
    void settle() { ProcessorFixture::settle (*processor); }
};

TEST_F (PresetMenuTest, MenuAndArrowsShowTheSameFilesInTheSameOrder)
{
    auto& b = makeBar();
    auto menu = b.getPresetMenu().build();
    // Folders come before files, and case does not count in the order: Q stands before r. The
    // empty folder B gets no entry.
    EXPECT_EQ (outline (menu), juce::String ("A(a), C(D(d)), Q, r, x.y, Save as..., Open preset from file..., Show preset folder..."));

    juce::StringArray walked;
    b.nextPresetButton.onClick(); // from "Default": the first file
    // Each turn notes the shown name and then presses next. Five files fill the first five turns;
    // the sixth shows that next on the last file stays at x.y and does not wrap round to a.
    for (int i = 0; i < 6; ++i)
    {
        settle();
        walked.add (shownName());
        b.nextPresetButton.onClick();
    }
    EXPECT_EQ (walked.joinIntoString (","), juce::String ("a,d,Q,r,x.y,x.y"));
    EXPECT_EQ (shownPath(), folder.getChildFile ("x.y.vtrp").getFullPathName());
}

TEST_F (PresetMenuTest, PreviousFromDefaultLoadsTheFirstAndTheLastNextLoadsNothing)
{
    auto& b = makeBar();
    ASSERT_EQ (b.getPresetMenu().getCurrentIndex(), -1);
    b.previousPresetButton.onClick();
    settle();
    EXPECT_EQ (shownPath(), folder.getChildFile ("A/a.vtrp").getFullPathName());

    b.getPresetMenu().load (folder.getChildFile ("x.y.vtrp"));
    settle();
    ParamsRecorder recorder;
    // Added after the load of x.y has settled, so the recorder hears only what the next button
    // causes.
    store().addNonAutomatableListener (&recorder, SELECTED_PRESET, true);
    b.nextPresetButton.onClick();
    settle();
    store().removeNonAutomatableListener (&recorder, SELECTED_PRESET);
    EXPECT_TRUE (recorder.events.empty()) << "nothing loaded";
}

TEST_F (PresetMenuTest, FilesAddedBeforeTheShownOneDoNotMisleadTheArrows)
{
    auto& b = makeBar();
    b.getPresetMenu().load (folder.getChildFile ("r.vtrp"));
    settle();
    // In menu order, counting from 0, r was number 3 (a, d, Q, r, x.y). The new file sorts before
    // Q and moves r to 4, so an arrow that relied on the old number would go to 3 + 1 = 4 and load
    // r again.
    writePreset ("0.vtrp");
    b.getPresetMenu().rescan();
    b.getPresetMenu().build();
    b.nextPresetButton.onClick();
    settle();
    EXPECT_EQ (shownName(), juce::String ("x.y"));
}

TEST_F (PresetMenuTest, ALoadedPresetShowsItsOwnNameWhateverItStored)
{
    // The path of a gets stored inside r.vtrp by the write that follows. Loading r restores that
    // path, which must not win over the path of the file just loaded.
    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, folder.getChildFile ("A/a.vtrp").getFullPathName());
    writePreset ("r.vtrp"); // saved while a was shown
    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, "Default");
    auto& b = makeBar();

    actionOf (b.getPresetMenu().build(), "r")();
    settle(); // delivers what the restore deferred
    EXPECT_EQ (shownPath(), folder.getChildFile ("r.vtrp").getFullPathName());
    EXPECT_EQ (shownName(), juce::String ("r"));
}

TEST_F (PresetMenuTest, OnlyAnAbsolutePathOfAListedFileNamesThePreset)
{
    auto& b = makeBar();
    // A bare file name, a drive-letter path, which is not absolute on this system, the default
    // text and an empty string must all leave the bar without a current preset.
    for (auto text : { "r.vtrp", "C:\\Presets\\r.vtrp", "Default", "" })
    {
        store().setNonAutomatableValue (nullptr, SELECTED_PRESET, juce::String (text));
        EXPECT_EQ (shownName(), juce::String ("Default")) << text;
        EXPECT_EQ (b.getPresetMenu().getCurrentIndex(), -1) << text;
    }

    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, folder.getChildFile ("R.vtrp").getFullPathName());
    EXPECT_EQ (shownName(), juce::String ("Default")) << "names differ in case here";
    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, folder.getChildFile ("r.vtrp").getFullPathName());
    EXPECT_EQ (shownName(), juce::String ("r"));

    // The home folder's "~" is absolute to this system, as everywhere a File reads a path.
    const auto fromHome = "~/" + folder.getChildFile ("A/a.vtrp").getRelativePathFrom (juce::File ("~"));
    store().setNonAutomatableValue (nullptr, SELECTED_PRESET, fromHome);
    EXPECT_EQ (shownName(), juce::String ("a")) << fromHome;
}

TEST_F (PresetMenuTest, FixedItemsPostTheirCommandsAndShowTheFolder)
{
    // With no preset folder the menu must still build, holding just its fixed items.
    folder.deleteRecursively();
    auto& b = makeBar();
    juce::File revealed;
    // Replaces the step that shows the folder, so the test receives the path and no file manager
    // opens.
    b.getPresetMenu().revealFolder = [&] (const juce::File& f) { revealed = f; };
    auto menu = b.getPresetMenu().build();
    EXPECT_EQ (outline (menu), juce::String ("Save as..., Open preset from file..., Show preset folder..."));

    actionOf (menu, "Save as...")();
    actionOf (menu, "Open preset from file...")();
    EXPECT_EQ (postedCommands(), (std::vector<juce::String> { "Save preset", "Load preset" }));

    actionOf (menu, "Show preset folder...")();
    EXPECT_EQ (revealed, folder);
    EXPECT_TRUE (folder.isDirectory()) << "made before it is shown";
}

TEST_F (PresetMenuTest, AMenuChoiceAfterTheEditorClosedDoesNothing)
{
    auto& b = makeBar();
    // The menu is held by the test and outlives the bar. Its actions must therefore notice that
    // the bar has gone before they load a file or post a command.
    auto presets = b.getPresetMenu().build();
    const auto before = shownPath();
    bar.reset();

    actionOf (presets, "r")();
    actionOf (presets, "Save as...")();
    EXPECT_EQ (shownPath(), before);
    EXPECT_EQ (processor->getNumQueuedCommands(), 0);
}
