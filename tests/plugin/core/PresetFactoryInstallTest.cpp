/*
 * Tests how presets stored as one serialized ValueTree are unpacked into separate .vtrp files. The
 * fixture builds a small tree of four presets, serializes it and hands the bytes to
 * KVQqFactoryPresets, whose installMissing() writes the absent files and returns how many it
 * wrote. Tests then edit, delete or block files and install again to see what is kept. The last
 * test does the same with the built-in presets, where constructing a plugin instance triggers the
 * install.
 */
#include "plugin/core/KVQqFactoryPresets.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include "support/ProcessorTestHome.h"
#include <gtest/gtest.h>

namespace
{
// Builds the smallest preset used here: one snapshot with one parameter value. The folder may be
// nested, as in "Tolvic/Drums", or empty, which puts the file straight into the preset folder.
juce::ValueTree preset (const char* folder, const char* name, float gain)
{
    juce::ValueTree p (KVQqParamsManager::stateRootType);
    p.setProperty ("PARENT_PATH", folder, nullptr);
    p.setProperty ("PRESET_NAME", name, nullptr);

    juce::ValueTree snapshot ("SNAPSHOT");
    snapshot.setProperty ("SNAP_NO", 0, nullptr);
    juce::ValueTree param ("PARAM");
    param.setProperty ("PARAM_ID", (int) GAIN, nullptr);
    param.setProperty ("VALUE", (double) gain, nullptr);
    snapshot.appendChild (param, nullptr);
    p.appendChild (snapshot, nullptr);
    return p;
}

juce::MemoryBlock blob (const juce::ValueTree& t)
{
    juce::MemoryBlock mb;
    juce::MemoryOutputStream out (mb, false);
    t.writeToStream (out);
    return mb;
}

struct FactoryInstall : ::testing::Test
{
    // Must stay ahead of folder, whose initializer asks it for the path.
    ProcessorTestHome home;
    juce::File folder = home.getPresetFolder();
    juce::ValueTree tree { "VT_KVQ_1_0_0_DEFAULT_PRESET_MEMORY" };
    juce::MemoryBlock data;

    void SetUp() override
    {
        for (auto p : { preset ("Quellin", "Warm", 1.0f), preset ("Quellin", "Air", 2.0f),
                        preset ("Tolvic/Drums", "Kick", 3.0f), preset ("", "Flat", 0.0f) })
            tree.appendChild (p, nullptr);

        data = blob (tree);
        data.append ("\0\0\0\0", 4); // stored data is padded after the tree
    }

    juce::File file (const char* relative) const { return folder.getChildFile (relative); }
};
} // namespace

TEST_F (FactoryInstall, WritesWhatIsMissingAndNeverOverwrites)
{
    const KVQqFactoryPresets presets (data.getData(), data.getSize());
    // All four are found although four zero bytes follow the tree, so reading has to stop at the
    // tree's own end.
    ASSERT_EQ (presets.getNumPresets(), 4);

    EXPECT_EQ (presets.installMissing (folder), 4);
    EXPECT_EQ (presets.installMissing (folder), 0);

    // The file is the preset whole, its name and folder included.
    juce::MemoryBlock written;
    ASSERT_TRUE (file ("Tolvic/Drums/Kick.vtrp").loadFileAsData (written));
    // Child 2 is "Kick". The file holds that child's bytes alone, without the outer tree or the
    // padding.
    EXPECT_EQ (written, blob (tree.getChild (2)));
    EXPECT_TRUE (file ("Flat.vtrp").existsAsFile());

    // An edited preset survives, a deleted one returns, a folder in its place stays.
    file ("Quellin/Warm.vtrp").replaceWithText ("mine");
    file ("Quellin/Air.vtrp").deleteFile();
    file ("Flat.vtrp").deleteFile();
    file ("Flat.vtrp").createDirectory();

    // Just "Air" is written and counted. "Warm" exists with other content, "Kick" was not touched,
    // and the path of "Flat" is taken by a directory.
    EXPECT_EQ (presets.installMissing (folder), 1);
    EXPECT_EQ (file ("Quellin/Warm.vtrp").loadFileAsString(), "mine");
    EXPECT_TRUE (file ("Quellin/Air.vtrp").existsAsFile());
    EXPECT_TRUE (file ("Flat.vtrp").isDirectory());
}

TEST_F (FactoryInstall, NamesThatWouldLeaveThePresetFolderAreSkipped)
{
    struct Case
    {
        const char* folder;
        const char* name;
    };
    // The first six cases cover parent steps, an absolute path, an empty name and a separator
    // inside the name. "x/../.." enters one folder and leaves two, so it ends above the preset
    // folder.
    const Case bad[] {
        { "../../outside", "Escape" },
        { "/tmp", "Absolute" },
        { "Quellin", "" },
        { "Quellin", "a/b" },
        { "Quellin", ".." },
        { "x/../..", "Up" },
        // File::getChildFile reads a leading '~' as a home folder.
        { "~", "Home" },
        { "~root", "OtherHome" },
        { "~/Documents", "InHome" },
        { "", "~Relative" },
    };

    juce::ValueTree hostile ("VT_KVQ_1_0_0_DEFAULT_PRESET_MEMORY");
    for (auto& c : bad)
        hostile.appendChild (preset (c.folder, c.name, 0.0f), nullptr);
    // One good entry after the bad ones shows that a refused preset is skipped and does not stop
    // the install.
    hostile.appendChild (preset ("Quellin", "Fine", 0.0f), nullptr);

    const auto hostileData = blob (hostile);
    const KVQqFactoryPresets presets (hostileData.getData(), hostileData.getSize());

    // The bad presets were appended first and in order, so i is the index in both lists. An empty
    // File is the answer for a refused preset.
    for (int i = 0; i < (int) std::size (bad); ++i)
        EXPECT_EQ (presets.getTarget (folder, i), juce::File()) << bad[i].folder << " / " << bad[i].name;

    EXPECT_EQ (presets.installMissing (folder), 1);
    EXPECT_TRUE (file ("Quellin/Fine.vtrp").existsAsFile());

    juce::Array<juce::File> everything;
    // Searches the whole test home, not just the preset folder, so a file that landed beside that
    // folder would be counted too.
    home.getFolder().findChildFiles (everything, juce::File::findFiles, true, "*");
    EXPECT_EQ (everything.size(), 1);
}

TEST_F (FactoryInstall, BrokenDataInstallsNothing)
{
    // Half the bytes end in the middle of the tree. The result must be no presets at all, not the
    // ones before the cut, and the preset folder must not even be created.
    const auto cut = juce::MemoryBlock (data.getData(), data.getSize() / 2);
    const KVQqFactoryPresets presets (cut.getData(), cut.getSize());

    EXPECT_EQ (presets.getNumPresets(), 0);
    EXPECT_EQ (presets.installMissing (folder), 0);
    EXPECT_FALSE (folder.exists());
}

TEST_F (FactoryInstall, TheBuiltInPresetsAreInstalledByEveryProcessorOnce)
{
    const auto& builtIn = KVQqFactoryPresets::getBuiltIn();
    ASSERT_EQ (builtIn.getNumPresets(), 37);

    // The constructor does the install. The instance is gone before the files are listed, so they
    // do not depend on its lifetime.
    auto first = std::make_unique<KVQqPluginInstance>();
    first.reset();

    juce::Array<juce::File> listed;
    KVQqPluginInstance::findPresetFiles (KVQqPluginInstance::getPresetFolder(), listed);
    ASSERT_EQ (listed.size(), 37);
    // Counts direct subfolders only, as the search is not recursive.
    EXPECT_EQ (folder.findChildFiles (juce::File::findDirectories, false).size(), 4);

    // Every preset written is one that loads as a preset.
    for (auto& f : listed)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (f.loadFileAsData (data));
        EXPECT_TRUE (ValueTreeBlobCheck::read (data.getData(), data.getSize()).hasType (KVQqParamsManager::stateRootType))
            << f.getFullPathName();
    }

    const auto edited = listed[3], deleted = listed[20];
    edited.replaceWithText ("edited by the user");
    deleted.deleteFile();
    const auto untouched = listed[30];
    // Months count from 0, so this is 1 January 2001. With a date that old, a rewrite shows up
    // even if it puts back the same bytes.
    const auto stamp = juce::Time (2001, 0, 1, 0, 0);
    untouched.setLastModificationTime (stamp);

    // A second instance meets one edited, one missing and one untouched file; it must restore the
    // missing one and leave the other two alone.
    KVQqPluginInstance second;

    EXPECT_EQ (edited.loadFileAsString(), "edited by the user");
    EXPECT_TRUE (deleted.existsAsFile());
    EXPECT_EQ (untouched.getLastModificationTime(), stamp);
    // The second instance has already filled the gap, so nothing is left to write.
    EXPECT_EQ (builtIn.installMissing (folder), 0);
}
