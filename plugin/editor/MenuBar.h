#pragma once

#include "library/commands/CommandListener.h"
#include "library/editor/VtOwnedPopupMenu.h"
#include "library/widgets/VtMainMenu.h"
#include "library/widgets/VtViewRefresh.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/PresetMenu.h"
#include "plugin/editor/SettingsMenu.h"
#include "plugin/editor/SettingsWindowOwner.h"
#include "plugin/editor/UnitSelector.h"
#include <atomic>
#include <limits>
#include <memory>

class KVQq_LAF;
class MenuBarProcessor;

/** The bar across the top of the editor: the base bar's buttons wired to the
    processor's commands and the store, a preset selector, the audition,
    analyser and analyser-settings toggles and the paste-to-all popup. It lays
    these out, mirrors the store in them and routes their clicks; the preset
    menu, the settings menu, the unit selector and the settings windows' lifetime
    are classes of their own that the bar holds. It reaches the processor only
    through the MenuBarProcessor the editor hands it.

    Message thread only; store listeners called on another thread (a host
    restoring state) hand the change over to the message thread and re-read
    the store there. Popup actions reach the bar and its menus through weak
    references, so a choice made after the editor closed does nothing. */
class MenuBar : public juce::VtMainMenu,
                public juce::VtParamsManager::AutomatableParamListener,
                public juce::VtParamsManager::NonAutomatableParamListener,
                public juce::CommandListener
{
public:
    /** Icon kinds of setToggleIcon. */
    enum IconKind
    {
        gearIcon,
        barsIcon,
        auditionIcon,
        previousArrowIcon,
        nextArrowIcon
    };

    /** windows: the settings windows' owner (null: the product's windows, centred on editor). */
    MenuBar (juce::Component* editor, MenuBarProcessor& processor, KVQqParamsManager* manager, KVQq_LAF* lookAndFeel,
             std::unique_ptr<SettingsWindowOwner> windows = {});
    ~MenuBar() override;

    /** Gesture modifier masks handed on to the analyser settings window. */
    void setGestureModifiers (int resetModifiers, int fineModifiers);

    //==============================================================================
    void showSettingsMenu() override;
    void settingsMenuResult (int itemId) override;
    void openDeviceSelector() override;

    void setToggleIcon (int kind, juce::MenuBarShapeButton&);

    PresetMenu& getPresetMenu() noexcept { return presets; }
    SettingsMenu& getSettingsMenu() noexcept { return settings; }
    UnitSelector& getUnitSelector() noexcept { return unitSelector; }
    SettingsWindowOwner& getSettingsWindows() noexcept { return *windows; }
    juce::PopupMenu* getOpenPasteMenu() const noexcept { return pasteMenu.getMenu(); }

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

private:
    void onPasteClicked();
    void applyNonAutomatable (int index);
    void applyPendingChanges();
    void openAnalyserSettingsWindow (bool shouldBeOpen);

    juce::Component* editor;
    MenuBarProcessor& processor;
    KVQqParamsManager* manager;
    KVQq_LAF* lookAndFeel;

    std::unique_ptr<SettingsWindowOwner> windows;
    PresetMenu presets;
    SettingsMenu settings;
    UnitSelector unitSelector;
    juce::VtOwnedPopupMenu pasteMenu; // closes only the popup it opened, never another instance's

    // Changes heard off the message thread, applied on it: bit n for NA n.
    std::atomic<juce::uint64> pendingNonAutomatable { 0 };
    static_assert (NUM_NON_AUTOMATABLE_PARAMS <= std::numeric_limits<juce::uint64>::digits,
                   "one pending bit per non-automatable value");
    std::atomic<bool> pendingSnapshot { false };
    juce::VtViewRefresh refresh { [this] { applyPendingChanges(); } };

    JUCE_DECLARE_NON_COPYABLE (MenuBar)
};
