/*
 * Tests the file side of presets: listing a folder tree, ordering names, choosing the extension,
 * and reading and writing single files. Each fixture test works in a "tree" folder inside its own
 * test home; put() creates files along with their parent folders, and listed() returns what the
 * search found as paths relative to that root. Links, pipes, a device and an oversized file are
 * made with POSIX calls to show what is skipped or refused. Failed operations are also checked for
 * what they leave behind, both on disk and in the caller's buffer.
 */
#include "plugin/core/KVQqPresetFiles.h"
#include "support/ProcessorTestHome.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct PresetFiles : ::testing::Test
{
    ProcessorTestHome home;
    // This folder does not exist at first. A test creates it through put() or by calling
    // createDirectory() itself.
    juce::File root = home.getFolder().getChildFile ("tree");

    juce::File put (const char* relative, const char* content = "x")
    {
        auto f = root.getChildFile (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (content);
        return f;
    }

    juce::StringArray listed (const juce::File& folder)
    {
        juce::Array<juce::File> found;
        KVQqPresetFiles::findPresetFiles (folder, found);

        juce::StringArray names;
        // Names keep the order of the search, so comparing the lists tests the order as well.
        // Paths are relative to root even when a subfolder was searched.
        for (auto& f : found)
            names.add (f.getRelativePathFrom (root));
        return names;
    }

    // Hidden temporary files would show up here.
    static juce::StringArray everythingIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        // The file system promises no order, so sort before comparing.
        names.sort (false);
        return names;
    }
};
} // namespace

TEST_F (PresetFiles, ListsSubFoldersFirstInOneCaseInsensitiveOrder)
{
    put ("z.vtrp");
    put ("M.vtrp");
    put ("notes.txt");
    put ("b/c.vtrp");
    put ("b/c.vtrp.bak");
    put ("A/x.vtrp");
    put ("A/y.txt");
    put ("A/Deep/k.VTRP");
    put ("a2/.hidden.vtrp");

    // A linked folder would list the same presets twice, or loop.
    ASSERT_EQ (::symlink (root.getChildFile ("A").getFullPathName().toRawUTF8(),
                          root.getChildFile ("Link").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(),
                          root.getChildFile ("A/Loop").getFullPathName().toRawUTF8()),
               0);

    // Folders come before files at each level, so "A/Deep/k.VTRP" precedes "A/x.vtrp", and
    // "b/c.vtrp" precedes "M.vtrp". The extension matches in either case and dotfiles count, while
    // "c.vtrp.bak" does not. Neither Link nor Loop is followed.
    EXPECT_EQ (listed (root), juce::StringArray ({ "A/Deep/k.VTRP", "A/x.vtrp", "a2/.hidden.vtrp",
                                                   "b/c.vtrp", "M.vtrp", "z.vtrp" }));

    // A folder that does not exist gives an empty list.
    EXPECT_TRUE (listed (root.getChildFile ("missing")).isEmpty());
}

TEST_F (PresetFiles, OrderIgnoresCaseButIsTotal)
{
    const juce::File a ("/p/Bright.vtrp"), b ("/p/bright.vtrp"), c ("/p/Calm.vtrp"), d ("/p/apex.vtrp");

    // Plain character codes would put "Bright" before "apex" and "Calm" before "bright", since
    // capitals come first there.
    EXPECT_LT (KVQqPresetFiles::compare (d, a), 0);
    EXPECT_LT (KVQqPresetFiles::compare (b, c), 0);
    EXPECT_LT (KVQqPresetFiles::compare (a, c), 0);

    // Names equal but for case still get one fixed order, whichever is asked first.
    EXPECT_NE (KVQqPresetFiles::compare (a, b), 0);
    // Swapping the arguments must flip the sign. A sort relies on this, and without it the order
    // could depend on how the files were found.
    EXPECT_EQ (KVQqPresetFiles::compare (a, b), -KVQqPresetFiles::compare (b, a));
    EXPECT_EQ (KVQqPresetFiles::compare (a, a), 0);
}

TEST (PresetFileNames, OnlyAFileTypesEndingIsReplacedByThePresetExtension)
{
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] {
        { "Plain", "Plain.vtrp" },
        { "Bright Vocal.txt", "Bright Vocal.vtrp" },
        { "Bass.mp3", "Bass.vtrp" },
        { "Kept.vtrp", "Kept.vtrp" },
        { "Loud.VTRP", "Loud.VTRP" },
        // A dot inside the name is not an extension.
        { "Vocal 1.5 dB", "Vocal 1.5 dB.vtrp" },
        { "Vocal +1.5dB", "Vocal +1.5dB.vtrp" },
        { "Take 2.1", "Take 2.1.vtrp" },
        { "Mr. Smooth", "Mr. Smooth.vtrp" },
        { ".hidden", ".hidden.vtrp" },
    };

    const juce::File folder ("/p/chosen");
    for (const auto& c : cases)
        EXPECT_EQ (KVQqPresetFiles::withPresetExtension (folder.getChildFile (c.chosen)), folder.getChildFile (c.written))
            << "chosen as \"" << c.chosen << "\"";
}

TEST_F (PresetFiles, WritingReplacesWholeAndLeavesNoTemporaryFile)
{
    root.createDirectory();
    const auto target = root.getChildFile ("Bright Vocal.vtrp");

    ASSERT_TRUE (KVQqPresetFiles::writeFile (target, "first version", 13).wasOk());
    // The second text is shorter on purpose. Writing 6 bytes over the first 13 without cutting the
    // rest would leave "secondversion".
    ASSERT_TRUE (KVQqPresetFiles::writeFile (target, "second", 6).wasOk());

    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (everythingIn (root), juce::StringArray ({ "Bright Vocal.vtrp" }));
}

TEST_F (PresetFiles, AFailedWriteLeavesWhatWasThere)
{
    root.createDirectory();

    // No folder to write into.
    const auto orphan = root.getChildFile ("gone/p.vtrp");
    // The missing parent folder is not created for the caller; the write fails instead.
    EXPECT_TRUE (KVQqPresetFiles::writeFile (orphan, "data", 4).failed());
    EXPECT_FALSE (orphan.exists());

    // A folder in the way of the file: it stays, with its content.
    auto blocker = root.getChildFile ("p.vtrp");
    blocker.createDirectory();
    blocker.getChildFile ("inside").replaceWithText ("keep");

    const auto result = KVQqPresetFiles::writeFile (blocker, "data", 4);
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    EXPECT_TRUE (blocker.isDirectory());
    EXPECT_EQ (blocker.getChildFile ("inside").loadFileAsString(), "keep");
    // This one listing covers both failures: there is no "gone" folder from the first and no
    // temporary file from the second.
    EXPECT_EQ (everythingIn (root), juce::StringArray ({ "p.vtrp" }));
}

TEST_F (PresetFiles, ReadsOnlyRegularFilesWithinTheSizeCap)
{
    using R = KVQqPresetFiles::ReadResult;
    juce::MemoryBlock data;

    EXPECT_EQ (KVQqPresetFiles::readFile (put ("ok.vtrp", "abc"), data), R::ok);
    // These three bytes stay in data as a marker for the refused reads below.
    EXPECT_EQ (data.getSize(), 3u);

    // A sparse file just over the cap is refused without being read.
    const auto big = root.getChildFile ("big.vtrp");
    big.create();
    // Extends the empty file to one byte over the cap without writing any data.
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t) KVQqPresetFiles::getMaxFileSize() + 1), 0);

    const auto fifo = root.getChildFile ("pipe.vtrp");
    // Mode 0600 lets the owner read the pipe, so a refusal comes from the kind of file and not
    // from its permissions.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto zero = root.getChildFile ("zero.vtrp");
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    const struct
    {
        juce::File file;
        R expected;
    } cases[] = {
        // clang-format off
        { root.getChildFile ("missing.vtrp"), R::unreadable },
        { root,                               R::unreadable },
        { fifo,                               R::unreadable },  // would block for a writer
        { zero,                               R::unreadable },  // would never end
        { big,                                R::tooLarge },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (KVQqPresetFiles::readFile (c.file, data), c.expected) << c.file.getFileName();
        // A refused read must leave the caller's block as it was, still holding the three bytes of
        // "abc".
        EXPECT_EQ (data.getSize(), 3u) << c.file.getFileName();
    }
}

TEST_F (PresetFiles, ListsOnlyRegularFilesWithinTheSizeCap)
{
    put ("real.vtrp");
    put ("sub/also real.vtrp");
    // A link to a regular file is listed under its own name, unlike a link to a folder, which is
    // not followed.
    ASSERT_EQ (::symlink (root.getChildFile ("real.vtrp").getFullPathName().toRawUTF8(),
                          root.getChildFile ("linked.vtrp").getFullPathName().toRawUTF8()),
               0);

    ASSERT_EQ (::mkfifo (root.getChildFile ("pipe.vtrp").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", root.getChildFile ("zero.vtrp").getFullPathName().toRawUTF8()), 0);
    // A directory whose name ends like a preset must not be taken for one.
    ASSERT_TRUE (root.getChildFile ("x.vtrp").createDirectory());

    const auto big = root.getChildFile ("big.vtrp");
    big.create();
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t) KVQqPresetFiles::getMaxFileSize() + 1), 0);

    // The pipe, the link to the device, the directory and the oversized file are all left out, in
    // line with what readFile refuses.
    EXPECT_EQ (listed (root), juce::StringArray ({ "sub/also real.vtrp", "linked.vtrp", "real.vtrp" }));
}
