#pragma once

#include <JuceHeader.h>
#include "library/editor/VtOwnedPopupMenu.h"
#include "library/params/VtParamsManager.h"
#include <functional>

class KVQqParamsManager;
class MenuBarProcessor;

/** The preset selector behind the menu bar's preset name and arrows: the
    preset files of the preset folder as one flat list (the arrows step
    through it, never wrapping) and as a popup of sub-menus per folder, with
    "Save as...", "Open preset from file..." and "Show preset folder...".
    It shows the chosen preset's name through showName and follows SELECTED
    PRESET, which names a file only by an absolute path of this system.
    A choice made in a popup after the selector is gone does nothing.
    Message thread only. */
class PresetMenu
{
public:
    using Source = juce::VtParamsManager::NonAutomatableParamListener;

    /** The commands that save the current state as a preset file and load one, through a file chooser. */
    static const juce::Identifier savePresetCommand, loadPresetCommand;

    /** source: the listener named on the selector's SELECTED PRESET writes. */
    PresetMenu (KVQqParamsManager& store, MenuBarProcessor& processor, Source* source,
                std::function<void (const juce::String&)> showName);

    /** Lists the folder again and follows the stored preset in the new list. */
    void rescan();
    /** Shows the preset SELECTED PRESET names, or "Default". */
    void followSelectedPreset();
    /** One file back (delta < 0) or forward; at an end nothing is loaded. */
    void step (int delta);
    void load (const juce::File&);

    /** The menu over the files as the last rescan found them. */
    juce::PopupMenu build();
    /** Rescans, then opens the menu under target with the look-and-feel. */
    void show (juce::Component& target, juce::LookAndFeel* lookAndFeel);
    void close();

    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    int getCurrentIndex() const noexcept { return currentIndex; }

    /** How "Show preset folder..." shows the folder (tests replace it). */
    std::function<void (const juce::File&)> revealFolder = [] (const juce::File& f) { f.revealToUser(); };

private:
    /** Runs f with this selector if it still exists when a popup item is chosen. */
    std::function<void()> whileAlive (std::function<void (PresetMenu&)> f);

    KVQqParamsManager& store;
    MenuBarProcessor& processor;
    Source* source;
    std::function<void (const juce::String&)> showName;
    juce::Array<juce::File> files;
    int currentIndex = -1;
    juce::VtOwnedPopupMenu popup;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetMenu)
    JUCE_DECLARE_NON_COPYABLE (PresetMenu)
};
