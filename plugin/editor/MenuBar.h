#pragma once

#include "library/commands/CommandListener.h"
#include "library/editor/VtOwnedPopupMenu.h"
#include "library/widgets/VtMainMenu.h"
#include "library/widgets/VtViewRefresh.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/hardware/KVQqHidManager.h"
#include <atomic>

class KVQqPluginInstance;
class KVQq_LAF;

/** The bar across the top of the editor: the base bar's buttons wired to the
    processor's commands and the store, plus a preset selector, the audition,
    analyser and analyser-settings toggles, and the popups behind them: preset
    menu, settings menu, unit selector and the paste-to-all popup. It opens and
    closes the two settings windows; nothing else makes or deletes them.

    Message thread only; store listeners called on another thread (a host
    restoring state) hand the change over to the message thread and re-read
    the store there. Popup actions reach the bar through a safe pointer, so a
    choice made after the editor closed does nothing. */
class MenuBar : public juce::VtMainMenu,
                public juce::VtParamsManager::AutomatableParamListener,
                public juce::VtParamsManager::NonAutomatableParamListener,
                public KVQqHidManager::ConnectionListListener,
                public juce::CommandListener
{
public:
    enum SettingsItem
    {
        guiSize75 = 9, guiSize100 = 10, guiSize125 = 11, guiSize150 = 12,
        recallHardware = 15, quantizeKnobs = 16, autoAudition = 17,
        versionLine = 100, snapshotSettings = 101, analyserSettings = 102, analyserOnOff = 103, hints = 105,
        savePresetFile = 300, loadPresetFile = 301
    };

    /** Icon kinds of setToggleIcon. */
    enum IconKind { gearIcon, barsIcon, auditionIcon, previousArrowIcon, nextArrowIcon };

    MenuBar (juce::Component* editor, KVQqPluginInstance* processor, KVQqParamsManager* manager, KVQq_LAF* lookAndFeel);
    ~MenuBar() override;

    /** Gesture modifier masks the editor hands on to the analyser settings window. */
    int resetModifiers = 0, fineModifiers = 0;

    //==============================================================================
    void showSettingsMenu() override;
    void settingsMenuResult (int itemId) override;
    /** The settings menu for the current values; withPresetFileItems adds the
        Shift items. */
    juce::PopupMenu buildSettingsMenu (bool withPresetFileItems) const;

    void openDeviceSelector() override;
    /** One row per listed unit, in the manager's order; item ids are row + 1. */
    juce::PopupMenu buildUnitSelector();
    void connectUnit (juce::int64 serial);
    void disconnectUnit();
    void closeUnitSelector();
    void connectionListChanged() override;

    void rescanPresets();
    void showPresetMenu();
    /** The preset menu over presetFiles as the last rescan found them. */
    juce::PopupMenu buildPresetMenu();
    void loadPreset (const juce::File&);
    const juce::Array<juce::File>& getPresetFiles() const noexcept   { return presetFiles; }
    int getCurrentPresetIndex() const noexcept                       { return currentPresetIndex; }

    /** How "Show preset folder..." shows the folder (tests replace it). */
    std::function<void (const juce::File&)> revealFolder = [] (const juce::File& f) { f.revealToUser(); };

    void setToggleIcon (int kind, juce::MenuBarShapeButton&);

    //==============================================================================
    /** The only code that makes or deletes the settings windows. */
    void openSnapshotSettingsWindow();
    void openAnalyserSettingsWindow (bool shouldBeOpen);
    void onAnalyserSettingsWindowClosed();
    void onSnapshotSettingsWindowClosed();
    juce::Component* getSnapshotSettingsWindow() const noexcept      { return snapshotSettingsWindow.getComponent(); }
    juce::Component* getAnalyserSettingsWindow() const noexcept      { return analyserSettingsWindow.getComponent(); }

    //==============================================================================
    bool handleCommand (juce::VtCommand*) override;
    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Vt_ComponentWithHint<juce::MenuBarShapeButton> auditionButton, analyserButton, analyserSettingsButton;
    juce::MenuBarShapeButton previousPresetButton;
    juce::MenuBarTextButton presetNameButton;
    juce::MenuBarShapeButton nextPresetButton;

    juce::PopupMenu* getOpenPasteMenu() const noexcept       { return pasteMenu.getMenu(); }
    juce::PopupMenu* getOpenUnitSelector() const noexcept    { return unitSelectorMenu.getMenu(); }

protected:
    /** Make the settings windows: a desktop window that deletes itself when its
        user closes it, after running onClose. nullptr while no window exists
        for it. */
    virtual juce::Component* createSnapshotSettingsWindow (std::function<void()> onClose);
    virtual juce::Component* createAnalyserSettingsWindow (std::function<void()> onClose);

private:
    void post (const juce::Identifier& command);
    void onPasteClicked();
    void stepPreset (int delta);
    void showPresetName (const juce::String& name);
    void followSelectedPreset();
    void applyNonAutomatable (int index);
    void applyPendingChanges();
    void dropAnalyserSettingsWindow();

    juce::Component* editor;
    KVQqPluginInstance* processor;
    KVQqParamsManager* manager;
    KVQq_LAF* lookAndFeel;
    KVQqHidManager* unitManager = nullptr;   // counted reference

    // Each closes only the popup it opened, never another instance's.
    juce::VtOwnedPopupMenu unitSelectorMenu;
    juce::LookAndFeel_V4 unitSelectorLookAndFeel;
    juce::VtOwnedPopupMenu settingsMenu, pasteMenu, presetMenu;
    juce::Component::SafePointer<juce::Component> snapshotSettingsWindow, analyserSettingsWindow;

    juce::Array<juce::File> presetFiles;
    int currentPresetIndex = -1;

    // Changes heard off the message thread, applied on it: bit n for NA n.
    std::atomic<juce::uint64> pendingNonAutomatable { 0 };
    std::atomic<bool> pendingSnapshot { false };
    juce::VtViewRefresh refresh { [this] { applyPendingChanges(); } };

    JUCE_DECLARE_NON_COPYABLE (MenuBar)
};
