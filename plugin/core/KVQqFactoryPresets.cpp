#include "plugin/core/KVQqFactoryPresets.h"
#include "plugin/core/KVQqPresetFiles.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include "plugin/shared/EmbeddedResources.h"

KVQqFactoryPresets::KVQqFactoryPresets (const void* d, size_t s)
    : data (d), size (s)
{
    static const juce::Identifier parentPath ("PARENT_PATH"), presetName ("PRESET_NAME");

    const auto tree = ValueTreeBlobCheck::read (data, size);

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild (i);
        presets.push_back ({ child.getProperty (parentPath).toString(),
                             child.getProperty (presetName).toString(), i });
    }
}

juce::File KVQqFactoryPresets::getTarget (const juce::File& presetFolder, int index) const
{
    if (index < 0 || index >= getNumPresets())
        return {};

    const auto& e = presets[(size_t) index];

    // The name is one file name; the folder may nest but must stay inside.
    if (e.name.isEmpty() || e.name == "." || e.name == ".." || e.name.containsAnyOf ("/\\"))
        return {};

    const auto target = presetFolder.getChildFile (e.folder).getChildFile (e.name + KVQqPresetFiles::fileExtension);
    return target.isAChildOf (presetFolder) ? target : juce::File();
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

        if (target.getParentDirectory().createDirectory().wasOk()
            && KVQqPresetFiles::writeFile (target, block.getData(), block.getSize()).wasOk())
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
