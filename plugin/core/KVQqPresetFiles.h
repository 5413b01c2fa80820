#pragma once

#include <JuceHeader.h>

/** Preset files on disk: where they live, how they are listed and ordered, and
    how they are read and written. A preset file holds one state blob.

    Everything here runs on the message thread and treats the disk as outside
    input: only regular files are listed or read (a pipe or a device named like a
    preset would block the thread or never end), reads never block and stop one
    byte past the cap, listings never follow a symbolic link to a folder, and
    writes go to a temporary name that is renamed into place, so a failed write
    leaves the previous file (or none) behind, never a half one. */
class KVQqPresetFiles
{
public:
    static constexpr const char* fileExtension = ".vtrp";

    /** "~/Documents/Audio/Presets/Vantorel/VT KVQ"; it need not exist. */
    static juce::File getPresetFolder();

    /** The one order of preset files and folders, for every list the user sees:
        by full path, ignoring case; paths that differ only in case keep a fixed
        order between them. */
    static int compare (const juce::File& a, const juce::File& b);

    struct Order
    {
        static int compareElements (const juce::File& a, const juce::File& b) { return compare (a, b); }
    };

    /** Whether the name ends in ".vtrp", in any case. */
    static bool isPresetFileName (const juce::File& file);

    /** Where a preset chosen as `chosen` is written: the name as it is when it
        ends in ".vtrp" (in any case); else with a file type's ending (a dot, a
        letter, then letters and digits: ".txt", ".mp3") replaced by ".vtrp", or
        ".vtrp" added, so that "Vocal 1.5 dB" keeps its ".5 dB". */
    static juce::File withPresetExtension (const juce::File& chosen);

    /** Appends every preset file below folder, depth first: a folder's sub-folders
        (in order, each with everything below it) come before its own files.
        Folders reached through a symbolic link are skipped; the extension matches
        in any case. Only regular files within the size cap are listed (a link to
        one counts). */
    static void findPresetFiles (const juce::File& folder, juce::Array<juce::File>& results);

    /** Largest file read as a preset. */
    static size_t getMaxFileSize();

    enum class ReadResult
    {
        ok,
        unreadable, ///< missing, no regular file, or a read failed
        tooLarge    ///< a regular file larger than the cap
    };

    /** The whole file into data (left as it was unless ok). The file is opened
        without blocking and checked to be a regular file on the opened
        descriptor, so a name swapped for a pipe or a device in between is still
        refused; at most cap + 1 bytes are read, so a file that grows while it is
        read is refused too. */
    static ReadResult readFile (const juce::File& file, juce::MemoryBlock& data);

    /** Writes data to a temporary file beside target, flushes it to disk and renames
        it over target. On failure target is as it was and no temporary file is left. */
    static juce::Result writeFile (const juce::File& target, const void* data, size_t size);
};
