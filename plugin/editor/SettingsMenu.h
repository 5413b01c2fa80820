#pragma once

#include <JuceHeader.h>
#include "library/editor/VtOwnedPopupMenu.h"
#include "library/params/VtParamsManager.h"
#include <functional>

class KVQqParamsManager;
class MenuBarProcessor;
class SettingsWindowOwner;

/** The popup behind the menu bar's settings button: hints, the snapshot and
    analyser settings windows, knob quantising, auto audition, recalling the
    unit's settings, the analyser, the GUI size and the version line, with
    the Shift items for preset files. It is built anew at each opening from
    the current values; each choice writes a stored value, posts a command or
    opens a window. Message thread only. */
class SettingsMenu
{
public:
    /** The item ids of the menu (the popup's result ids). */
    enum Item
    {
        guiSize75 = 9,
        guiSize100 = 10,
        guiSize125 = 11,
        guiSize150 = 12,
        recallHardware = 15,
        quantizeKnobs = 16,
        autoAudition = 17,
        versionLine = 100,
        snapshotSettings = 101,
        analyserSettings = 102,
        analyserOnOff = 103,
        hints = 105,
        savePresetFile = 300,
        loadPresetFile = 301
    };

    using Source = juce::VtParamsManager::NonAutomatableParamListener;

    /** source: the listener named on the writes the menu bar mirrors itself. */
    SettingsMenu (KVQqParamsManager& store, MenuBarProcessor& processor, SettingsWindowOwner& windows, Source* source);

    /** The bar's toggles that mirror a choice without hearing the store. */
    std::function<void (bool)> showAuditionOn = [] (bool) {}, showAnalyserSettingsOpen = [] (bool) {};

    /** The menu for the current values; withPresetFileItems adds the Shift items. */
    juce::PopupMenu build (bool withPresetFileItems) const;
    /** Opens the menu under target (with the Shift items while Shift is held). */
    void show (juce::Component& target, juce::LookAndFeel* lookAndFeel);
    /** Acts on a chosen item id; 0 (dismissed) and unknown ids do nothing. */
    void choose (int itemId);
    void close() { popup.close(); }

private:
    KVQqParamsManager& store;
    MenuBarProcessor& processor;
    SettingsWindowOwner& windows;
    Source* source;
    juce::VtOwnedPopupMenu popup;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsMenu)
    JUCE_DECLARE_NON_COPYABLE (SettingsMenu)
};
