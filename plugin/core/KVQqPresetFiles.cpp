/*
 * Works with preset files through juce::File for paths and listings, and through POSIX calls where
 * the kind of file, the descriptor or errno matters. A listing and a read share one test of kind
 * and size. A read goes from open through fstat to a bounded loop and hands its block over at the
 * end; a write goes from a temporary file through fsync to rename. The functions keep no state
 * between calls, so they need no set order.
 */
#include "plugin/core/KVQqPresetFiles.h"
#include "plugin/core/ValueTreeBlobCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isRegularWithinCap (const struct stat& st)
{
    return S_ISREG (st.st_mode) && (juce::uint64) st.st_size <= KVQqPresetFiles::getMaxFileSize();
}

bool isListable (const juce::File& file)
{
    // stat follows a link: a link to a preset is listed, one to a device is not.
    struct stat st;
    // A link whose target is gone makes stat fail, so it is not listed.
    return ::stat (file.getFullPathName().toRawUTF8(), &st) == 0 && isRegularWithinCap (st);
}

// Closes the descriptor on every return path of readFile; a negative value is a failed open and is
// left alone.
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int d) : fd (d) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0) ::close (fd);
    }
    const int fd;
};

// Reads until end of file or until more than limit bytes arrived; -1 on error.
juce::int64 readUpTo (int fd, juce::MemoryBlock& block, size_t limit, size_t expected)
{
    size_t got = 0;
    // The extra byte lets an unchanged file finish without growing the block: with 1000 expected,
    // the first read can fill 1000 of 1001 bytes and the next, with one byte of room, returns 0
    // for the end.
    block.setSize (juce::jmin (expected, limit) + 1);

    for (;;)
    {
        if (got == block.getSize())
        {
            if (got > limit)
                return (juce::int64) got;

            // Here got is at least 1 and at most limit, so the new size is always larger than got.
            // A read with no room would return 0 and pass for the end of the file.
            block.setSize (juce::jmin (got * 2, limit + 1));
        }

        const auto n = ::read (fd, static_cast<char*> (block.getData()) + got, block.getSize() - got);

        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return (juce::int64) got;

        got += (size_t) n;
    }
}
}

juce::File KVQqPresetFiles::getPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Audio/Presets/Vantorel/VT KVQ");
}

int KVQqPresetFiles::compare (const juce::File& a, const juce::File& b)
{
    const auto& pa = a.getFullPathName();
    const auto& pb = b.getFullPathName();

    if (const int c = pa.compareIgnoreCase (pb); c != 0)
        return c;

    // Gives "a.vtrp" and "A.vtrp" a fixed order, so a sorted list does not depend on the order the
    // disk returns them in.
    return pa.compare (pb);
}

void KVQqPresetFiles::findPresetFiles (const juce::File& folder, juce::Array<juce::File>& results)
{
    Order order;

    auto folders = folder.findChildFiles (juce::File::findDirectories, false, "*",
                                          juce::File::FollowSymlinks::no);
    // A link back to a parent folder would otherwise make the recursion below go round in circles.
    folders.removeIf ([] (const juce::File& f) { return f.isSymbolicLink(); });
    folders.sort (order);

    for (const auto& sub : folders)
        findPresetFiles (sub, results);

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*",
                                        juce::File::FollowSymlinks::no);
    // The name is tested first, so stat runs only on files with the preset extension.
    files.removeIf ([] (const juce::File& f) { return ! (isPresetFileName (f) && isListable (f)); });
    files.sort (order);
    results.addArray (files);
}

bool KVQqPresetFiles::isPresetFileName (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (fileExtension);
}

juce::File KVQqPresetFiles::withPresetExtension (const juce::File& chosen)
{
    if (isPresetFileName (chosen))
        return chosen;

    static const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const auto name = chosen.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    const auto ending = name.substring (dot + 1);
    // "Mix.mp3" gives the ending "mp3" and becomes "Mix.vtrp"; in "Vocal 1.5 dB" the ending "5 dB"
    // starts with a digit, so the whole name stays. Requiring dot > 0 keeps a name such as
    // ".takes" from being cut to nothing.
    const bool endsInType = dot > 0 && letters.containsChar (ending[0]) && ending.containsOnly (letters + "0123456789");

    return chosen.getSiblingFile ((endsInType ? name.substring (0, dot) : name) + fileExtension);
}

size_t KVQqPresetFiles::getMaxFileSize()
{
    return ValueTreeBlobCheck::Limits {}.maxBytes;
}

KVQqPresetFiles::ReadResult KVQqPresetFiles::readFile (const juce::File& file, juce::MemoryBlock& data)
{
    // Non-blocking, so that opening a pipe with no writer returns at once.
    const ScopedDescriptor in (::open (file.getFullPathName().toRawUTF8(),
                                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;

    if (in.fd < 0 || ::fstat (in.fd, &st) != 0 || ! S_ISREG (st.st_mode))
        return ReadResult::unreadable;

    const auto cap = getMaxFileSize();

    if (! isRegularWithinCap (st))
        return ReadResult::tooLarge;

    juce::MemoryBlock block;
    const auto got = readUpTo (in.fd, block, cap, (size_t) st.st_size);

    if (got < 0)
        return ReadResult::unreadable;
    if ((size_t) got > cap)
        return ReadResult::tooLarge;

    // Drops the spare room, so the block's size is the number of bytes read.
    block.setSize ((size_t) got);
    data = std::move (block);
    return ReadResult::ok;
}

namespace
{
juce::Result errnoFailure (const juce::String& what)
{
    return juce::Result::fail (what + ": " + juce::String (std::strerror (errno)));
}

// A write may take only part: if 600 of 1000 bytes go out, the next call starts at byte 600 with
// 400 left. Zero progress counts as failure, or the loop might never end.
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);

        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;

        data += n;
        size -= (size_t) n;
    }

    return true;
}
}

juce::Result KVQqPresetFiles::writeFile (const juce::File& target, const void* data, size_t size)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " does not exist.");

    // A hidden name that no listing of "*.vtrp" picks up while it is written.
    juce::File temp;
    int fd = -1;

    // O_EXCL refuses a name already in use, and only that case is tried again with a new random
    // suffix.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        // The same folder keeps both names on one file system, which rename needs.
        temp = folder.getChildFile ("." + target.getFileName() + ".tmp-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
        fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd < 0 && errno != EEXIST)
            return errnoFailure ("Cannot create a file in " + folder.getFullPathName());
    }

    if (fd < 0)
        return juce::Result::fail ("Cannot create a file in " + folder.getFullPathName());

    // Flushed before the rename, so the target's name does not pass to data that is not yet on
    // disk.
    const bool written = writeAll (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;
    const auto writeError = errno;
    ::close (fd);

    if (! written)
    {
        temp.deleteFile();
        // Closing and deleting may change errno, and errnoFailure reads it for its message.
        errno = writeError;
        return errnoFailure ("Cannot write " + target.getFullPathName());
    }

    // Replaces an existing target in one step: whoever opens it gets the old file or the new one.
    if (std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto renameError = errno;
        temp.deleteFile();
        errno = renameError;
        return errnoFailure ("Cannot replace " + target.getFullPathName());
    }

    return juce::Result::ok();
}
