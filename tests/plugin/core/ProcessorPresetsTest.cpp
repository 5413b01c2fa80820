/*
 * Takes preset files through loading and saving, both directly and through the choosers that the
 * queued commands open. Presets are made from the state of a second processor, written to a folder
 * of the test, and loaded into the fixture's own processor. Fake dialogs record each chooser,
 * question and warning, and the tests answer them by calling `choose` or `answer`. After a refused
 * or cancelled step, the tests compare the processor's fingerprint or the file's contents with
 * what was there before.
 */
#include "support/ProcessorFixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Kind = KVQqUserDialogs::ChooserKind;

// Adds a preset folder below the fixture's home folder, so the files of these tests stay out of
// the user's own folders.
struct ProcessorPresets : ProcessorFixture
{
    juce::File folder = home.getFolder().getChildFile ("chosen");

    void SetUp() override
    {
        // The override replaces the base version, so it has to call it for the processor and the
        // dialogs to be set up.
        ProcessorFixture::SetUp();
        folder.createDirectory();
    }

    // A preset saved by another instance whose GAIN and QUANTIZE KNOBS differ.
    juce::MemoryBlock otherPreset (float gain)
    {
        // The second instance exists only for this call; what remains is its saved state, which
        // has the same bytes as a preset file.
        auto other = makeProcessor();
        edit (*other, GAIN, gain);
        other->getProductParams().setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
        return stateOf (*other);
    }

    // Takes the route of a queued command but dispatches it at once, so a chooser is already
    // recorded when this returns.
    void runCommand (const char* id)
    {
        processor->postCommand (std::make_unique<juce::VtCommand> (juce::Identifier (id)));
        processor->dispatchPendingCommand();
    }
};

juce::MemoryBlock blobOf (const juce::ValueTree& t)
{
    return StoreFixture::blobOf (t);
}
} // namespace

TEST_F (ProcessorPresets, LoadsAPresetOfEitherVersion)
{
    const auto saved = otherPreset (4.0f);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());

    for (auto* type : { KVQqParamsManager::stateRootType, KVQqParamsManager::olderStateRootType })
    {
        SCOPED_TRACE (type);
        // A `ValueTree` cannot change its type once made, so the contents are copied below a new
        // root. Only the root's name then differs between the two passes.
        juce::ValueTree retyped (type);
        retyped.copyPropertiesAndChildrenFrom (tree, nullptr);

        const auto file = folder.getChildFile ("Loud.vtrp");
        writeBytes (file, blobOf (retyped));

        // Set back before each load, so the 4.0 checked below comes from this pass and not from
        // the one before.
        edit (*processor, GAIN, 0.0f);
        EXPECT_TRUE (processor->loadPresetFile (file));
        settle (*processor);
        EXPECT_FLOAT_EQ (store().getAutomatableValue (GAIN), 4.0f);
        EXPECT_TRUE ((bool) store().getNonAutomatableValue (QUANTIZE_KNOBS));
    }
    EXPECT_TRUE (dialogs->warnings.empty());
}

TEST_F (ProcessorPresets, AForeignPresetWarnsAndChangesNothing)
{
    edit (*processor, GAIN, 2.0f);
    const auto before = fingerprint (*processor);

    const auto saved = otherPreset (-4.0f);
    const auto foreign = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    // The contents are those of a valid preset and only the root type is foreign, so it is the
    // type alone that gets the file refused.
    juce::ValueTree other ("QX3_VT_2_0_0_BUILD");
    other.copyPropertiesAndChildrenFrom (foreign, nullptr);

    const auto file = folder.getChildFile ("Other Plugin.vtrp");
    writeBytes (file, blobOf (other));

    EXPECT_FALSE (processor->loadPresetFile (file));
    ASSERT_EQ (dialogs->warnings.size(), 1u);
    EXPECT_EQ (dialogs->warnings[0].title, "The preset file could not be opened.");
    EXPECT_EQ (dialogs->warnings[0].text, "It could be corrupt, from another Vantorel plug-in, or it was "
                                          "written by an incompatible version of this plug-in.");
    EXPECT_EQ (fingerprint (*processor), before);
}

TEST_F (ProcessorPresets, UnreadableOrBrokenFilesChangeNothingSilently)
{
    const auto before = fingerprint (*processor);

    const auto empty = folder.getChildFile ("empty.vtrp");
    empty.create();
    // Cutting 40 bytes off the end leaves a file that starts like a preset but is incomplete.
    auto good = otherPreset (4.0f);
    const auto cut = folder.getChildFile ("cut.vtrp");
    writeBytes (cut, juce::MemoryBlock (good.getData(), good.getSize() - 40));
    const auto text = folder.getChildFile ("text.vtrp");
    text.replaceWithText ("not a preset at all");

    // The last two are a file that was never created and the folder itself. Unlike a complete tree
    // with a foreign root, none of these raises a warning.
    for (auto& f : { empty, cut, text, folder.getChildFile ("missing.vtrp"), folder })
        EXPECT_FALSE (processor->loadPresetFile (f)) << f.getFileName();

    EXPECT_TRUE (dialogs->warnings.empty());
    EXPECT_EQ (fingerprint (*processor), before);
}

// Names that a user's disk can hold in the preset folder: none may hang the
// thread or exhaust memory, and only the real preset is offered or loaded.
TEST_F (ProcessorPresets, OnlyRealPresetFilesAreListedOrLoaded)
{
    const auto real = folder.getChildFile ("Real.vtrp");
    writeBytes (real, otherPreset (4.0f));

    const auto pipe = folder.getChildFile ("pipe.vtrp");
    // Opening a pipe for reading blocks until somebody writes to it, so merely trying to read this
    // one would hang the thread.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = folder.getChildFile ("zero.vtrp");
    // Reading from this device never reaches an end, so loading the whole file would use up the
    // memory.
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    // A folder may carry the preset extension too, so the name alone does not make something a
    // preset.
    const auto directory = folder.getChildFile ("x.vtrp");
    ASSERT_TRUE (directory.createDirectory());

    // 20 MB of a valid preset followed by padding: it would load if it were read.
    const auto huge = folder.getChildFile ("huge.vtrp");
    {
        // `setSize` with `true` keeps the preset at the front and fills the rest with zeros. The
        // inner scope frees the 20 MB as soon as they are written.
        auto big = otherPreset (-4.0f);
        big.setSize ((size_t) 20 * 1024 * 1024, true);
        writeBytes (huge, big);
    }

    juce::Array<juce::File> found;
    KVQqPluginInstance::findPresetFiles (folder, found);
    juce::StringArray names;
    for (auto& f : found)
        names.add (f.getFileName());
    // The oversized file is left out of the list as well, although its name and its first bytes
    // are those of a preset.
    EXPECT_EQ (names, juce::StringArray ({ "Real.vtrp" }));

    const auto before = fingerprint (*processor);

    // These three are refused without a warning, whereas the oversized file below is refused with
    // one.
    for (auto& f : { pipe, zero, directory })
        EXPECT_FALSE (processor->loadPresetFile (f)) << f.getFileName();

    EXPECT_TRUE (dialogs->warnings.empty());

    // Too large is "not a preset", as the user is told for a foreign one.
    EXPECT_FALSE (processor->loadPresetFile (huge));
    ASSERT_EQ (dialogs->warnings.size(), 1u);
    EXPECT_EQ (dialogs->warnings[0].title, "The preset file could not be opened.");
    EXPECT_EQ (fingerprint (*processor), before);

    // Loaded last, to show that the refusals left the processor able to load a real preset.
    EXPECT_TRUE (processor->loadPresetFile (real));
    settle (*processor);
    EXPECT_FLOAT_EQ (store().getAutomatableValue (GAIN), 4.0f);
}

TEST_F (ProcessorPresets, SaveCommandWritesAPresetThatLoadsBack)
{
    runCommand ("Save preset");
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    EXPECT_EQ (dialogs->choosers[0].kind, Kind::savePreset);
    EXPECT_EQ (dialogs->choosers[0].startFolder, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));

    // Edited while the chooser is open: the values found in the file further down show that the
    // state is taken when the file is chosen, not when the chooser is launched.
    edit (*processor, GAIN, 3.0f);
    edit (*processor, THD, 40.0f);
    dialogs->choose (folder.getChildFile ("Bright Vocal.txt"));

    const auto saved = folder.getChildFile ("Bright Vocal.vtrp");
    ASSERT_TRUE (saved.existsAsFile());
    // The chosen `.txt` is replaced by the preset extension, so no file of the chosen name may
    // appear.
    EXPECT_FALSE (folder.getChildFile ("Bright Vocal.txt").exists());
    EXPECT_EQ (processor->getPresetChooserFolder(), folder);
    EXPECT_TRUE (dialogs->warnings.empty());

    PresetDialogsFake* otherDialogs = nullptr;
    auto other = makeProcessor (&otherDialogs);
    EXPECT_TRUE (other->loadPresetFile (saved));
    // Read without settling first: the values are in the store as soon as `loadPresetFile`
    // returns.
    EXPECT_FLOAT_EQ (other->getProductParams().getAutomatableValue (GAIN), 3.0f);
    EXPECT_FLOAT_EQ (other->getProductParams().getAutomatableValue (THD), 40.0f);

    // The next chooser opens where the last one ended.
    runCommand ("Save hidden preset");
    ASSERT_EQ (dialogs->choosers.size(), 2u);
    EXPECT_EQ (dialogs->choosers[1].startFolder, folder);
}

TEST_F (ProcessorPresets, CancellingEitherChooserChangesNothing)
{
    const auto start = processor->getPresetChooserFolder();
    const auto before = fingerprint (*processor);

    for (auto* command : { "Save preset", "Load preset" })
    {
        runCommand (command);
        // An empty `File` stands for a cancelled chooser.
        dialogs->choose (juce::File());
    }

    EXPECT_EQ (processor->getPresetChooserFolder(), start);
    EXPECT_EQ (fingerprint (*processor), before);
    // The search is recursive and includes folders, so any leftover of a cancelled save would be
    // found.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST_F (ProcessorPresets, ReplacingAPresetOfAnotherNameNeedsConsent)
{
    // The chooser vouched for "Drums.txt" only; "Drums.vtrp" is another preset.
    const auto existing = folder.getChildFile ("Drums.vtrp");
    existing.replaceWithText ("keep me");
    edit (*processor, GAIN, 5.0f);

    processor->launchSavePresetChooser();
    dialogs->choose (folder.getChildFile ("Drums.txt"));
    // The extension turns the chosen "Drums.txt" into "Drums.vtrp", a file the user was never
    // asked about. The question therefore has to name the file that would be lost.
    ASSERT_EQ (dialogs->questions.size(), 1u);
    EXPECT_TRUE (dialogs->questions[0].text.contains ("Drums.vtrp"));

    dialogs->answer (false);
    EXPECT_EQ (existing.loadFileAsString(), "keep me");

    processor->launchSavePresetChooser();
    dialogs->choose (folder.getChildFile ("Drums.txt"));
    // Questions add up over the test: this is the second one, and the refusal above did not count
    // as consent for later saves.
    ASSERT_EQ (dialogs->questions.size(), 2u);
    dialogs->answer (true);

    juce::MemoryBlock written;
    ASSERT_TRUE (existing.loadFileAsData (written));
    // Byte for byte the current state, so nothing of the old text is left in the file.
    EXPECT_EQ (written, stateOf (*processor));

    // A name the chooser confirmed itself is written at once, in any case of the extension.
    existing.replaceWithText ("again");
    processor->launchSavePresetChooser();
    dialogs->choose (existing);
    const auto upper = folder.getChildFile ("Loud.VTRP");
    upper.replaceWithText ("old");
    processor->launchSavePresetChooser();
    dialogs->choose (upper);

    // Still the two from before, so neither of the last two saves asked again. Both files were
    // overwritten, and "Loud.VTRP" kept its spelling instead of gaining a second file beside it.
    EXPECT_EQ (dialogs->questions.size(), 2u);
    EXPECT_NE (existing.loadFileAsString(), "again");
    EXPECT_NE (upper.loadFileAsString(), "old");
    EXPECT_FALSE (folder.getChildFile ("Loud.vtrp").exists());
}

TEST_F (ProcessorPresets, ANameWithADotKeepsAllOfItAndStillAsksBeforeReplacing)
{
    edit (*processor, GAIN, 1.5f);
    processor->launchSavePresetChooser();
    // What follows the last dot, ".5 dB", looks like an extension. Replacing it, as happens with
    // ".txt", would cut the name to "Vocal 1.vtrp", so here the preset extension has to be
    // appended.
    dialogs->choose (folder.getChildFile ("Vocal 1.5 dB"));

    const auto saved = folder.getChildFile ("Vocal 1.5 dB.vtrp");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Vocal 1.vtrp").exists());
    EXPECT_TRUE (dialogs->questions.empty());

    // The chooser vouched for "Vocal 1.5 dB" only, not for the preset now beside it.
    saved.replaceWithText ("keep me");
    processor->launchSavePresetChooser();
    dialogs->choose (folder.getChildFile ("Vocal 1.5 dB"));
    ASSERT_EQ (dialogs->questions.size(), 1u);
    // The quotation marks are part of the text searched for, so the complete name has to be shown
    // and not just a piece of it.
    EXPECT_TRUE (dialogs->questions[0].text.contains ("\"Vocal 1.5 dB.vtrp\"")) << dialogs->questions[0].text;
    dialogs->answer (false);
    EXPECT_EQ (saved.loadFileAsString(), "keep me");
}

TEST_F (ProcessorPresets, AFailedSaveIsReported)
{
    processor->launchSavePresetChooser();
    // The parent folder does not exist and saving does not create it, so the write fails.
    dialogs->choose (folder.getChildFile ("no such folder/Preset.vtrp"));

    ASSERT_EQ (dialogs->warnings.size(), 1u);
    EXPECT_EQ (dialogs->warnings[0].title, "The preset could not be saved.");
    EXPECT_FALSE (dialogs->warnings[0].text.isEmpty());
}

TEST_F (ProcessorPresets, TheLoadChooserChecksLikeThePresetList)
{
    runCommand ("Load preset");
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    EXPECT_EQ (dialogs->choosers[0].kind, Kind::loadPreset);

    // A preset saved on a machine bound to another unit: values yes, serial no.
    auto other = makeProcessor();
    edit (*other, GAIN, -3.0f);
    // The serial is part of the saved state, so it has to be held back when the file is loaded as
    // a preset. The zero checked below is the value from before the load.
    other->getProductParams().setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, juce::var ((juce::int64) 987654321));
    const auto file = folder.getChildFile ("Studio B.vtrp");
    writeBytes (file, stateOf (*other));

    dialogs->choose (file);
    settle (*processor);
    EXPECT_FLOAT_EQ (store().getAutomatableValue (GAIN), -3.0f);
    EXPECT_EQ ((juce::int64) store().getNonAutomatableValue (CONNECTED_DEV_SN), 0);
    EXPECT_EQ (processor->getPresetChooserFolder(), folder);

    // And a foreign file through the chooser warns like one from the list.
    juce::ValueTree foreign ("SOMETHING_ELSE");
    const auto foreignFile = folder.getChildFile ("foreign.vtrp");
    writeBytes (foreignFile, blobOf (foreign));
    // Taken after the successful load above, so the foreign file is measured against the values of
    // that preset.
    const auto before = fingerprint (*processor);

    runCommand ("Load hidden preset");
    dialogs->choose (foreignFile);
    EXPECT_EQ (dialogs->warnings.size(), 1u);
    EXPECT_EQ (fingerprint (*processor), before);
}

TEST_F (ProcessorPresets, ADialogAnsweredAfterTheProcessorIsGoneDoesNothing)
{
    processor->launchSavePresetChooser();
    // The callback is copied out first, so it can still be called once the processor is gone.
    auto answer = dialogs->choosers.back().onResult;
    processor.reset();

    // A chooser may be answered after its processor was destroyed, so the callback has to notice
    // this by itself. It must neither touch the processor nor write the file.
    answer (folder.getChildFile ("late.vtrp"));
    EXPECT_FALSE (folder.getChildFile ("late.vtrp").exists());
}
