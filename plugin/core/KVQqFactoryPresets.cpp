#include "plugin/core/KVQqFactoryPresets.h"
#include "plugin/core/KVQqPresetFiles.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include "plugin/shared/EmbeddedResources.h"

namespace
{
// A folder or file name that File::getChildFile would not take as one below
// the folder: "." and "..", and a leading '~', which it reads as a home folder.
bool leavesTheFolder (const juce::String& part)
{
    return part == "." || part == ".." || part.startsWithChar ('~');
}

// The file's path below the preset folder, or nothing when the name is empty,
// names more than one file, or the folder is absolute or climbs out.
juce::String relativeFileFor (const juce::String& folder, const juce::String& name)
{
    if (name.isEmpty() || leavesTheFolder (name) || name.containsAnyOf ("/\\"))
        return {};

    if (folder.startsWithChar ('/') || folder.startsWithChar ('\\'))
        return {};

    juce::String path;

    for (const auto& part : juce::StringArray::fromTokens (folder, "/\\", {}))
    {
        if (leavesTheFolder (part))
            return {};
        if (part.isNotEmpty())
            path << part << '/';
    }

    return path + name + KVQqPresetFiles::fileExtension;
}
}

KVQqFactoryPresets::KVQqFactoryPresets (const void* d, size_t s)
    : data (d), size (s)
{
    static const juce::Identifier parentPath ("PARENT_PATH"), presetName ("PRESET_NAME");

    const auto tree = ValueTreeBlobCheck::read (data, size);

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild (i);
        presets.push_back ({ relativeFileFor (child.getProperty (parentPath).toString(),
                                              child.getProperty (presetName).toString()),
                             i });
    }
}

juce::File KVQqFactoryPresets::getTarget (const juce::File& presetFolder, int index) const
{
    if (index < 0 || index >= getNumPresets() || presets[(size_t) index].relativeFile.isEmpty())
        return {};

    return presetFolder.getChildFile (presets[(size_t) index].relativeFile);
}

int KVQqFactoryPresets::installMissing (const juce::File& presetFolder) const
{
    juce::ValueTree tree;
    int written = 0;

    for (int i = 0; i < getNumPresets(); ++i)
    {
        const auto target = getTarget (presetFolder, i);

        if (target == juce::File() || target.exists())
            continue;

        if (! tree.isValid())
            tree = ValueTreeBlobCheck::read (data, size);

        // The preset is written whole, its file name and folder included.
        juce::MemoryBlock block;
        {
            juce::MemoryOutputStream out (block, false);
            tree.getChild (presets[(size_t) i].child).writeToStream (out);
        }

        if (target.getParentDirectory().createDirectory().wasOk() && KVQqPresetFiles::writeFile (target, block.getData(), block.getSize()).wasOk())
            ++written;
    }

    return written;
}

const KVQqFactoryPresets& KVQqFactoryPresets::getBuiltIn()
{
    static const KVQqFactoryPresets builtIn (EmbeddedResources::factoryPresets().data,
                                             EmbeddedResources::factoryPresets().size);
    return builtIn;
}
