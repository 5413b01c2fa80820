/*
 * Keeps a flat list of preset files and an index into it, which the arrows and the popup share.
 * Both ways of choosing end in load, which has the processor load the file, records its path in
 * SELECTED_PRESET and shows its name. In the other direction, followSelectedPreset finds the index
 * and name again from that stored path. The index is only meaningful for the current list, so
 * rescan always follows the stored preset anew.
 */
#include "plugin/editor/PresetMenu.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "plugin/editor/MenuBarProcessor.h"

const juce::Identifier PresetMenu::savePresetCommand ("Save preset"), PresetMenu::loadPresetCommand ("Load preset");

namespace
{
// The preset folder as a tree, built from the one flat listing so that the
// menu and the arrows show the same files in the same order.
struct PresetFolderNode
{
    juce::String name;
    std::vector<std::unique_ptr<PresetFolderNode>> folders;
    juce::Array<juce::File> files;

    // Finds a direct sub-folder by exact name or appends it, so sub-menus keep the order in which
    // their folders first occur in the flat list.
    PresetFolderNode& folder (const juce::String& folderName)
    {
        for (auto& f : folders)
            if (f->name == folderName)
                return *f;

        folders.push_back (std::make_unique<PresetFolderNode>());
        folders.back()->name = folderName;
        return *folders.back();
    }
};
}

// Neither scans nor shows a name; until the first rescan the list is empty and the index is -1.
PresetMenu::PresetMenu (KVQqParamsManager& storeToUse, MenuBarProcessor& processorToUse, Source* sourceToUse,
                        std::function<void (const juce::String&)> showNameFunction)
    : store (storeToUse), processor (processorToUse), source (sourceToUse), showName (std::move (showNameFunction))
{
}

std::function<void()> PresetMenu::whileAlive (std::function<void (PresetMenu&)> f)
{
    return [safe = juce::WeakReference<PresetMenu> (this), f = std::move (f)] {
        if (auto* self = safe.get())
            f (*self);
    };
}

void PresetMenu::rescan()
{
    files.clear();
    KVQqPluginInstance::findPresetFiles (KVQqPluginInstance::getPresetFolder(), files);

    // The list may have moved under the shown preset.
    followSelectedPreset();
}

void PresetMenu::followSelectedPreset()
{
    const auto text = store.getNonAutomatableValue (SELECTED_PRESET).toString();

    // Only an absolute path of this system names a file; anything else is "Default"
    // (and would make File assert).
    const int i = juce::File::isAbsolutePath (text) ? files.indexOf (juce::File (text)) : -1;
    // An absolute path that is not in the list also gives -1, and so "Default".
    currentIndex = i;
    showName (i >= 0 ? files.getReference (i).getFileNameWithoutExtension() : juce::String ("Default"));
}

void PresetMenu::step (int delta)
{
    const int count = files.size();
    // With three files, forward from index 2 gives min(2, 3) = 2, so nothing happens. From -1,
    // where no listed preset is shown, either direction gives 0 and loads the first file.
    const int next = delta < 0 ? juce::jmax (currentIndex - 1, 0)
                               : juce::jmin (count - 1, currentIndex + 1);

    if (next == currentIndex)
        return;

    currentIndex = next;

    // With an empty list a step back from -1 still gives 0, and this check keeps it from loading a
    // file that does not exist.
    if (juce::isPositiveAndBelow (next, count))
        load (files[next]);
}

void PresetMenu::load (const juce::File& file)
{
    const int i = files.indexOf (file);
    processor.loadPresetFile (file);

    // The file may store the preset that was shown when it was saved: what was
    // loaded is this file, whatever the restore delivers later.
    store.getSetter (SELECTED_PRESET)->flush();

    // A file outside the list leaves the index and SELECTED_PRESET unwritten here; its name is
    // still shown below.
    if (i >= 0)
    {
        currentIndex = i;
        store.setNonAutomatableValue (source, SELECTED_PRESET, file.getFullPathName());
    }

    showName (file.getFileNameWithoutExtension());
}

juce::PopupMenu PresetMenu::build()
{
    const auto root = KVQqPluginInstance::getPresetFolder();
    PresetFolderNode tree;

    for (auto& file : files)
    {
        auto* node = &tree;
        const auto folders = juce::StringArray::fromTokens (file.getParentDirectory().getRelativePathFrom (root), "/", "");

        // A file in Bass/Warm descends through the nodes "Bass" and "Warm", created as needed. A
        // file directly in the preset folder skips this and stays at the top level.
        if (file.getParentDirectory() != root)
            for (auto& f : folders)
                node = &node->folder (f);

        node->files.add (file);
    }

    // A std::function, because the lambda has to call itself for sub-folders.
    std::function<juce::PopupMenu (const PresetFolderNode&)> toMenu = [&] (const PresetFolderNode& node) {
        juce::PopupMenu m;

        for (auto& sub : node.folders)
            m.addSubMenu (sub->name, toMenu (*sub), true);

        // The file is captured by copy, so the item still names the right one if the list is
        // rescanned while the menu is open.
        for (auto& file : node.files)
            m.addItem (file.getFileNameWithoutExtension(), whileAlive ([file] (PresetMenu& p) { p.load (file); }));

        return m;
    };

    auto m = toMenu (tree);
    m.addSeparator();
    m.addItem ("Save as...", whileAlive ([] (PresetMenu& p) { p.processor.post (savePresetCommand); }));
    m.addItem ("Open preset from file...", whileAlive ([] (PresetMenu& p) { p.processor.post (loadPresetCommand); }));
    // Creates the folder first, so there is something to reveal even before a preset was ever
    // saved.
    m.addItem ("Show preset folder...", whileAlive ([root] (PresetMenu& p) {
                   root.createDirectory();
                   p.revealFolder (root);
               }));
    return m;
}

void PresetMenu::show (juce::Component& target, juce::LookAndFeel* lookAndFeel)
{
    rescan();
    auto menu = build();
    menu.setLookAndFeel (lookAndFeel);
    popup.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&target));
}

void PresetMenu::close()
{
    popup.close();
}
