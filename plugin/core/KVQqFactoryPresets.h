#pragma once

#include <JuceHeader.h>
#include <vector>

/** The factory presets compiled into the plug-in: a preset memory tree whose
    children are complete presets, each naming its file ("PRESET_NAME") and its
    sub-folder below the preset folder ("PARENT_PATH").

    Every processor writes the ones that are missing and never touches a file or
    folder that is already there, so a user's edit or replacement survives. The
    file names are worked out once; a run that finds everything in place costs a
    file-existence check per preset. */
class KVQqFactoryPresets
{
public:
    /** The data is not copied and must outlive this object. */
    KVQqFactoryPresets (const void* data, size_t size);

    int getNumPresets() const noexcept { return (int) presets.size(); }

    /** Where preset i belongs below presetFolder; File() for a name that is empty
        or would place it outside presetFolder. */
    juce::File getTarget (const juce::File& presetFolder, int index) const;

    /** Writes every preset whose target does not exist; returns how many were
        written. A preset that cannot be written is skipped. */
    int installMissing (const juce::File& presetFolder) const;

    /** The presets built into the plug-in, read on first use. */
    static const KVQqFactoryPresets& getBuiltIn();

private:
    struct Entry
    {
        juce::String relativeFile; // empty for a preset that is never written
        int child;
    };

    const void* data;
    size_t size;
    std::vector<Entry> presets;

    JUCE_DECLARE_NON_COPYABLE (KVQqFactoryPresets)
};
