/*
 * Checks when and how the single settings file object writes its tree to disk. The cases hand it a
 * tree, then flush a requested save, write at once or delete the object, and compare the target's
 * bytes with the same tree serialised in memory. The object is shared by the whole process, so the
 * fixture insists that none exists before a case and deletes one that is left afterwards.
 */
#include "support/TestPrinters.h"
#include "library/params/VtSettingsFile.h"
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace
{
juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock mb;
    {
        // The stream trims the block to the bytes written when it is destroyed, so it has to go
        // out of scope before mb is returned.
        juce::MemoryOutputStream out (mb, false);
        tree.writeToStream (out);
    }
    return mb;
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock mb;
    // A file that does not exist leaves the block empty, so a comparison with a tree's bytes
    // fails.
    f.loadFileAsData (mb);
    return mb;
}

juce::String hexOf (const juce::MemoryBlock& mb) { return juce::String::toHexString (mb.getData(), (int) mb.getSize()); }

// The same count gives the same bytes, so a case can build its expected tree anew.
juce::ValueTree treeWith (int children)
{
    juce::ValueTree t ("SETTINGS");
    t.setProperty ("name", "analyser", nullptr);
    for (int i = 0; i < children; ++i)
        t.appendChild (juce::ValueTree ("CHILD").setProperty ("i", i, nullptr), nullptr);
    return t;
}

// Each case gets a fresh folder and no instance left over from another case.
struct SettingsFileFixture : ::testing::Test
{
    juce::File dir = juce::File::createTempFile ("_kvq_settings"); // a random name: test processes run side by side
    // The folders do not exist yet, so the first write to target has to create them too.
    juce::File target = dir.getChildFile ("Vantorel/VT_Test.vts");

    void SetUp() override { ASSERT_EQ (juce::VtSettingsFile::getInstanceWithoutCreating(), nullptr); }
    void TearDown() override
    {
        // Deleting null does nothing, so cases that deleted the instance themselves are covered.
        // This comes before the folder is removed because the destructor may still write into it.
        delete juce::VtSettingsFile::getInstanceWithoutCreating();
        dir.deleteRecursively();
    }

    // f counts only for the call that creates the instance; later calls return the existing one.
    juce::VtSettingsFile& make (const juce::File& f) { return *juce::VtSettingsFile::getInstance (f); }
};

TEST_F (SettingsFileFixture, RequestsAreCoalescedIntoOneWriteOfTheWholeTree)
{
    auto& s = make (target);
    s.setTree (treeWith (3));
    s.requestSave();
    s.requestSave();
    EXPECT_FALSE (target.exists()) << "the write waits for the message thread";

    // Runs the pending update on the spot, without a message loop.
    s.handleUpdateNowIfNeeded();
    EXPECT_EQ (hexOf (bytesOf (target)), hexOf (streamOf (treeWith (3))));

    // A second write would bring the file back.
    target.deleteFile();
    s.handleUpdateNowIfNeeded();
    EXPECT_FALSE (target.exists());
}

TEST_F (SettingsFileFixture, AShorterTreeReplacesTheWholeFile)
{
    auto& s = make (target);
    s.setTree (treeWith (20));
    s.requestSave();
    s.handleUpdateNowIfNeeded();

    // Overwriting in place without cutting the file would leave the tail of the 20 children behind
    // this shorter tree.
    s.setTree (treeWith (1));
    s.requestSave();
    s.handleUpdateNowIfNeeded();

    EXPECT_EQ (hexOf (bytesOf (target)), hexOf (streamOf (treeWith (1))));
    EXPECT_EQ (dir.getChildFile ("Vantorel").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1)
        << "no temporary file is left beside the target";
    // Counted again with hidden files, to catch a leftover whose name starts with a dot.
    EXPECT_EQ (dir.getChildFile ("Vantorel").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SettingsFileFixture, AnEmptyPathWritesNothing)
{
    // A file written under a bare name would land in the working directory, so its entries are
    // counted before and after.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto before = cwd.getNumberOfChildFiles (juce::File::findFilesAndDirectories);

    auto& s = make (juce::File());
    s.setTree (treeWith (2));
    EXPECT_FALSE (s.writeNow());
    s.requestSave();
    s.handleUpdateNowIfNeeded();
    delete &s;

    EXPECT_EQ (cwd.getNumberOfChildFiles (juce::File::findFilesAndDirectories), before);
    EXPECT_EQ (juce::VtSettingsFile::getInstanceWithoutCreating(), nullptr);
}

TEST_F (SettingsFileFixture, DestructionWritesOnlyOverAnExistingFileAndClearsTheInstance)
{
    {
        auto& s = make (target);
        s.setTree (treeWith (2));
        s.requestSave(); // pending, never delivered
        delete &s;
        EXPECT_FALSE (target.exists()) << "a file never written is not created at shut-down";
        EXPECT_EQ (juce::VtSettingsFile::getInstanceWithoutCreating(), nullptr);
    }
    {
        ASSERT_TRUE (target.create().wasOk());
        ASSERT_TRUE (target.replaceWithText ("stale content that is longer than the tree"));

        auto& s = make (target);
        EXPECT_EQ (&make (juce::File ("/elsewhere.vts")), &s) << "one instance; the first file stays";
        // No save is requested this time: that the file exists is enough for the destructor to
        // write.
        s.setTree (treeWith (4));
        delete &s;

        EXPECT_EQ (hexOf (bytesOf (target)), hexOf (streamOf (treeWith (4))));
        EXPECT_EQ (juce::VtSettingsFile::getInstanceWithoutCreating(), nullptr);
    }
}

// The write runs into the process's file size limit half-way: the stream
// fails after it opened, which is the case that used to leave a cut file.
TEST_F (SettingsFileFixture, AFailedWriteLeavesThePreviousFileByteIdentical)
{
    auto& s = make (target);
    s.setTree (treeWith (1));
    ASSERT_TRUE (s.writeNow());
    const auto previous = bytesOf (target);

    // Each child stores at least its five-letter type name, so 5000 of them need over 25000 bytes,
    // well beyond the 4096 allowed below.
    s.setTree (treeWith (5000));
    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // Crossing the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write call returns an error instead.
    auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 4096;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const bool written = s.writeNow();

    // The limit is restored before the signal handler, so no write can meet the small limit with
    // the old handler in place.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (hexOf (bytesOf (target)), hexOf (previous));
    EXPECT_EQ (dir.getChildFile ("Vantorel").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "the cut temporary file is removed";

    s.setTree (treeWith (2));
    EXPECT_TRUE (s.writeNow()) << "the next save tries again";
    EXPECT_EQ (hexOf (bytesOf (target)), hexOf (streamOf (treeWith (2))));
}

TEST (SettingsFileNaming, DefaultFileLivesInTheMakersFolder)
{
    const auto f = juce::VtSettingsFile::getDefaultFile ("Analyser");
    EXPECT_EQ (f.getFileName(), juce::String ("VT_Analyser.vts"));
    EXPECT_EQ (f.getParentDirectory().getFileName(), juce::String ("Vantorel"));
}
} // namespace
