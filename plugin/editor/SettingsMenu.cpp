/*
 * Builds the settings popup from the stored values and carries out the chosen item. show() hands a
 * fresh menu to the popup, whose result comes back to choose(), which writes to the store, posts a
 * command to the processor or opens a window through the owner. Some writes name source as their
 * writer and others name none; for auto audition and the analyser window, the bar is also told
 * through a callback.
 */
#include "plugin/editor/SettingsMenu.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/MenuBarProcessor.h"
#include "plugin/editor/PresetMenu.h"
#include "plugin/editor/SettingsWindowOwner.h"
#include "plugin/shared/CommandIds.h"

#include <cmath>

namespace
{
// The GUI sizes, with their item ids.
struct GuiSize
{
    int id;
    double scale;
    const char* text;
};
constexpr GuiSize guiSizes[] = { { SettingsMenu::guiSize75, 0.75, "75%" }, { SettingsMenu::guiSize100, 1.0, "100%" }, { SettingsMenu::guiSize125, 1.25, "125%" }, { SettingsMenu::guiSize150, 1.5, "150%" } };

bool readsTrue (const juce::var& v) { return (bool) v; }
}

SettingsMenu::SettingsMenu (KVQqParamsManager& storeToUse, MenuBarProcessor& processorToUse,
                            SettingsWindowOwner& windowsToUse, Source* sourceToUse)
    : store (storeToUse), processor (processorToUse), windows (windowsToUse), source (sourceToUse)
{
}

juce::PopupMenu SettingsMenu::build (bool withPresetFileItems) const
{
    const bool hintsOn = readsTrue (store.getNonAutomatableValue (HINTS_VISIBLE));
    const bool analyserOn = readsTrue (store.getNonAutomatableValue (ANALYSER_ON_OFF));
    const auto s = (float) (double) store.getNonAutomatableValue (SCALE_FACTOR);
    // Rounded to two places so that a slightly inexact scale still ticks its size: 1.2499 becomes
    // 125 / 100 = 1.25. The four sizes are exact in float, which makes the == below dependable; a
    // scale of 1.1 ticks none of them.
    const float r = std::round (s * 100.0f) / 100.0f;

    juce::PopupMenu menu;
    // The text names what a click will do while the tick shows the present state: with hints on,
    // the item reads "Hide hints" and is ticked.
    menu.addItem (hints, juce::String (hintsOn ? "Hide" : "Show") + " hints", true, hintsOn);
    menu.addSeparator();
    menu.addItem (snapshotSettings, "Snapshot settings", true, false);
    menu.addSeparator();
    menu.addItem (quantizeKnobs, "Quantize knobs", true, readsTrue (store.getNonAutomatableValue (QUANTIZE_KNOBS)));
    menu.addItem (autoAudition, "Auto audition", true, readsTrue (store.getNonAutomatableValue (AUDITING_OPTION)));
    menu.addItem (recallHardware, "Recall hardware settings", true, false);
    menu.addSeparator();
    menu.addItem (analyserOnOff, juce::String ("Analyser ") + (analyserOn ? "Off" : "On"), true, analyserOn);
    menu.addItem (analyserSettings, "Analyser settings", true, false);
    menu.addSeparator();
    menu.addSectionHeader ("GUI SIZE:");

    for (auto& size : guiSizes)
        menu.addItem (size.id, size.text, true, r == (float) size.scale);

    if (withPresetFileItems)
    {
        menu.addSeparator();
        menu.addItem (savePresetFile, "Save preset to file...", true, false);
        menu.addItem (loadPresetFile, "Load preset from file...", true, false);
    }

    menu.addSeparator();
    // Disabled, so it can be read but not chosen.
    menu.addItem (versionLine, juce::String ("Plugin version: ") + ProjectInfo::versionString + " build-08-26", false, false);
    return menu;
}

void SettingsMenu::show (juce::Component& target, juce::LookAndFeel* lookAndFeel)
{
    auto menu = build (juce::ModifierKeys::currentModifiers.isShiftDown());
    menu.setLookAndFeel (lookAndFeel);
    // The result may arrive after this object has gone; the weak reference then turns the callback
    // into a no-op.
    popup.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&target),
                [safe = juce::WeakReference<SettingsMenu> (this)] (int result) {
                    if (auto* self = safe.get())
                        self->choose (result);
                });
}

void SettingsMenu::choose (int itemId)
{
    // Inverts a stored switch and returns the new value, so the caller can pass it on without
    // reading the store again.
    auto flip = [this] (int index, Source* writer) {
        const bool b = ! readsTrue (store.getNonAutomatableValue (index));
        store.setNonAutomatableValue (writer, index, b);
        return b;
    };

    // Sizes are matched first and return early, so the switch below handles only the other items.
    for (auto& size : guiSizes)
    {
        if (itemId == size.id)
        {
            store.setNonAutomatableValue (source, SCALE_FACTOR, size.scale);
            // The window takes its size from the scale when it opens.
            windows.dropAnalyser();
            return;
        }
    }

    switch (itemId)
    {
        case recallHardware: processor.post (CommandIds::revertHardwareSettings); break;
        case quantizeKnobs: flip (QUANTIZE_KNOBS, source); break;
        // Written in the name of source, so the bar's own toggle is updated through the callback.
        case autoAudition: showAuditionOn (flip (AUDITING_OPTION, source)); break;
        case analyserOnOff: flip (ANALYSER_ON_OFF, nullptr); break;
        case hints: flip (HINTS_VISIBLE, nullptr); break;
        case savePresetFile: processor.post (PresetMenu::savePresetCommand); break;
        case loadPresetFile: processor.post (PresetMenu::loadPresetCommand); break;

        // The windows count as open while they exist: the stored flags can be
        // true with no window (a fresh instance, a state saved while open).
        case snapshotSettings:
            if (windows.getSnapshotWindow() == nullptr)
            {
                store.setNonAutomatableValue (source, SNAPSHOTS_SETTINGS_WINDOW_OPEN, true);
                windows.openSnapshot();
            }
            break;

        case analyserSettings:
            if (windows.getAnalyserWindow() == nullptr)
            {
                // The open flag is stored before the window is made, and the bar is told last.
                // With a window already there, choosing the item again does nothing.
                store.setNonAutomatableValue (source, ANALYSER_SETTINGS_WINDOW_OPEN, true);
                windows.openAnalyser (true);
                showAnalyserSettingsOpen (true);
            }
            break;

        default: break;
    }
}
