#include "plugin/editor/MenuBar.h"

#include "plugin/core/KVQqPluginInstance.h"
#include "plugin/core/KVQqPresetFiles.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KVQ_FFT_SettingsWindow.h"
#include "plugin/editor/SettingsWindow.h"
#include "library/editor/VtScaleFactor.h"
#include "plugin/editor/UnitSelectorRow.h"
#include "plugin/hardware/KVQqHidBridge.h"
#include "plugin/shared/CommandIds.h"
#include "plugin/shared/EmbeddedResources.h"
#include <map>

namespace
{
    const juce::Identifier savePresetCommand ("Save preset"), loadPresetCommand ("Load preset");

    // The values the bar mirrors; ANALYSER SETTINGS WINDOW OPEN opens a window, so it is heard silently.
    constexpr int mirroredValues[] = { IS_CONNECTED, CAN_UNDO, CAN_REDO, CAN_PASTE, AUDITING_OPTION, ANALYSER_ON_OFF };

    // The bar's own toggles light yellow; the base's buttons keep the base scheme.
    juce::MenuColourScheme barScheme()
    {
        auto scheme = juce::MenuColourScheme::defaults();
        scheme.colours[juce::MenuColourScheme::toggledContent] = juce::Colour (0xfffee205u);
        return scheme;
    }

    // The preset folder as a tree, built from the one flat listing so that the
    // menu and the arrows show the same files in the same order.
    struct PresetFolderNode
    {
        juce::String name;
        std::vector<std::unique_ptr<PresetFolderNode>> folders;
        juce::Array<juce::File> files;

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

    // The GUI sizes of the settings menu, with their item ids.
    struct GuiSize { int id; double scale; const char* text; };
    constexpr GuiSize guiSizes[] = { { MenuBar::guiSize75, 0.75, "75%" }, { MenuBar::guiSize100, 1.0, "100%" },
                                     { MenuBar::guiSize125, 1.25, "125%" }, { MenuBar::guiSize150, 1.5, "150%" } };

    bool readsTrue (const juce::var& v)    { return (bool) v; }
}

//==============================================================================
MenuBar::MenuBar (juce::Component* editorToUse, KVQqPluginInstance* processorToUse,
                  KVQqParamsManager* managerToUse, KVQq_LAF* lookAndFeelToUse)
    : editor (editorToUse), processor (processorToUse), manager (managerToUse), lookAndFeel (lookAndFeelToUse)
{
    presetNameButton.setText ("Default");
    setToggleIcon (previousArrowIcon, previousPresetButton);
    setToggleIcon (nextArrowIcon, nextPresetButton);
    addAndMakeVisible (presetNameButton);
    addAndMakeVisible (previousPresetButton);
    addAndMakeVisible (nextPresetButton);

    previousPresetButton.onClick = [this] { stepPreset (-1); };
    presetNameButton.onClick = [this] { showPresetMenu(); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
    rescanPresets();

    getButton (undoButton)->onClick = [this] { post (CommandIds::undo); };
    getButton (redoButton)->onClick = [this] { post (CommandIds::redo); };
    getButton (copyButton)->onClick = [this] { post (CommandIds::copy); };
    getButton (pasteButton)->onClick = [this] { onPasteClicked(); };
    getButton (resetButton)->onClick = [this] { post (CommandIds::resetPreset); };

    struct Toggle { juce::Vt_ComponentWithHint<juce::MenuBarShapeButton>& button; int icon; int index; };
    for (auto t : { Toggle { analyserButton, barsIcon, ANALYSER_ON_OFF },
                    Toggle { analyserSettingsButton, gearIcon, ANALYSER_SETTINGS_WINDOW_OPEN },
                    Toggle { auditionButton, auditionIcon, AUDITING_OPTION } })
    {
        setToggleIcon (t.icon, t.button);
        t.button.setClickingTogglesState (true);
        t.button.setToggleable (true);
        t.button.setNonAutomatableHint (manager, t.index);
        addAndMakeVisible (t.button);
    }

    analyserButton.onClick = [this]
    {
        manager->setNonAutomatableValue (this, ANALYSER_ON_OFF, analyserButton.getToggleState());
    };
    analyserSettingsButton.onClick = [this]
    {
        const bool open = analyserSettingsButton.getToggleState();
        manager->setNonAutomatableValue (this, ANALYSER_SETTINGS_WINDOW_OPEN, open);
        openAnalyserSettingsWindow (open);
    };
    auditionButton.onClick = [this]
    {
        manager->setNonAutomatableValue (this, AUDITING_OPTION, auditionButton.getToggleState());
    };

    // "Snapshot:" stands for the panel it shows and hides.
    snapshotLabel.setNonAutomatableHint (manager, SNAPSHOT_VISIBLE);

    onSnapshotChanged = [this] (int index)
    {
        manager->beginGesture (this, SNAPSHOT);
        manager->setAutomatableValue (this, SNAPSHOT, (float) index);
        manager->endGesture (this, SNAPSHOT);
    };

    setFocusContainerType (FocusContainerType::focusContainer);
    setTitle ("Menu bar");
    const char* titles[] = { "Settings", "Undo", "Redo", "Copy", "Paste", "Reset to default" };
    for (int i = settingsButton; i <= resetButton; ++i)
        getButton (i)->setTitle (titles[i]);
    auditionButton.setTitle ("Audition");

    manager->addAutomatableListener (this, SNAPSHOT, false);
    for (auto index : mirroredValues)
        manager->addNonAutomatableListener (this, index, false);
    manager->addNonAutomatableListener (this, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    manager->addNonAutomatableListener (this, SELECTED_PRESET, false);

    processor->juce::CommandManager::addListener (this);

    // A counted reference: the manager lives as long as this bar needs it.
    unitManager = KVQqHidManager::getInstanceWithReference();
    if (unitManager != nullptr)
        unitManager->addConnectionListListener (this);
    connectionListChanged();

    unitSelectorLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff303030u));
    unitSelectorLookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1e1e1eu));

    lookAndFeelChanged();
}

MenuBar::~MenuBar()
{
    settingsMenu.close();

    manager->removeAutomatableListener (this, SNAPSHOT);
    for (auto index : mirroredValues)
        manager->removeNonAutomatableListener (this, index);
    manager->removeNonAutomatableListener (this, ANALYSER_SETTINGS_WINDOW_OPEN);
    manager->removeNonAutomatableListener (this, SELECTED_PRESET);

    processor->juce::CommandManager::removeListener (this);

    if (unitManager != nullptr)
    {
        unitManager->removeConnectionListListener (this);
        unitManager->releaseReference();
    }

    // Closing the editor closes its windows as their own close would.
    dropAnalyserSettingsWindow();
    if (auto* w = snapshotSettingsWindow.getComponent())
    {
        delete w;
        onSnapshotSettingsWindowClosed();
    }

    for (auto* menu : { &unitSelectorMenu, &presetMenu, &pasteMenu })
        menu->close();
}

void MenuBar::post (const juce::Identifier& command)
{
    processor->postCommand (std::make_unique<juce::VtCommand> (command));
}

void MenuBar::setToggleIcon (int kind, juce::MenuBarShapeButton& button)
{
    if (auto outline = EmbeddedResources::menuBarIcon (kind))
        button.setShape (EmbeddedResources::loadOutline (*outline));
}

bool MenuBar::handleCommand (juce::VtCommand* command)
{
    if (command == nullptr || command->getCommandID() != CommandIds::showDeviceSelector)
        return false;

    openDeviceSelector();
    return true;
}

//==============================================================================
void MenuBar::onPasteClicked()
{
    if (! getButton (pasteButton)->wasRightClick())
    {
        post (CommandIds::paste);
        return;
    }

    juce::PopupMenu menu;
    menu.addItem ("Paste to all snapshots", [safe = SafePointer<MenuBar> (this)]
    {
        if (safe != nullptr)
            safe->post (CommandIds::pasteToAll);
    });
    menu.setLookAndFeel (lookAndFeel);
    pasteMenu.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (getButton (pasteButton)));
}

//==============================================================================
// Store listeners

void MenuBar::automatableParamChanged (int index, float)
{
    if (index != SNAPSHOT)
        return;

    pendingSnapshot = true;
    refresh.refreshNowOrLater();
}

void MenuBar::nonAutomatableParamChanged (int index, const juce::var&)
{
    if (! juce::isPositiveAndBelow (index, 64))
        return;

    pendingNonAutomatable |= (juce::uint64) 1 << index;
    refresh.refreshNowOrLater();
}

void MenuBar::applyPendingChanges()
{
    if (pendingSnapshot.exchange (false))
    {
        // Clamped as a float, so no value is out of int range when truncated.
        const auto v = manager->getAutomatableValue (SNAPSHOT);
        setSnapshotIndex (std::isfinite (v) ? (int) juce::jlimit (0.0f, (float) (numSnapshots - 1), v) : getSnapshotIndex());
    }

    auto pending = pendingNonAutomatable.exchange (0);

    for (int index = 0; pending != 0; ++index, pending >>= 1)
        if ((pending & 1) != 0)
            applyNonAutomatable (index);
}

void MenuBar::applyNonAutomatable (int index)
{
    const auto value = manager->getNonAutomatableValue (index);
    const bool on = readsTrue (value);

    switch (index)
    {
        case IS_CONNECTED:    getUsbButton().setConnected (on); break;
        case CAN_UNDO:        getButton (undoButton)->setEnabled (on); break;
        case CAN_REDO:        getButton (redoButton)->setEnabled (on); break;
        case CAN_PASTE:       getButton (pasteButton)->setEnabled (on); break;
        case ANALYSER_ON_OFF: analyserButton.setToggleState (on, juce::dontSendNotification); break;
        case AUDITING_OPTION: auditionButton.setToggleState (on, juce::dontSendNotification); break;
        case SELECTED_PRESET: followSelectedPreset(); break;
        case ANALYSER_SETTINGS_WINDOW_OPEN:
            openAnalyserSettingsWindow (on);
            analyserSettingsButton.setToggleState (on, juce::dontSendNotification);
            break;
        default: break;
    }
}

//==============================================================================
// Presets

void MenuBar::rescanPresets()
{
    presetFiles.clear();
    KVQqPluginInstance::findPresetFiles (KVQqPluginInstance::getPresetFolder(), presetFiles);

    // The list may have moved under the shown preset.
    followSelectedPreset();
}

void MenuBar::followSelectedPreset()
{
    const auto text = manager->getNonAutomatableValue (SELECTED_PRESET).toString();

    // Only an absolute path of this system names a file; anything else is "Default".
    const int i = text.startsWithChar ('/') ? presetFiles.indexOf (juce::File (text)) : -1;
    currentPresetIndex = i;
    showPresetName (i >= 0 ? presetFiles.getReference (i).getFileNameWithoutExtension() : juce::String ("Default"));
}

void MenuBar::showPresetName (const juce::String& name)
{
    presetNameButton.setText (name);
}

void MenuBar::stepPreset (int delta)
{
    const int count = presetFiles.size();
    const int next = delta < 0 ? juce::jmax (currentPresetIndex - 1, 0)
                               : juce::jmin (count - 1, currentPresetIndex + 1);

    if (next == currentPresetIndex)
        return;

    currentPresetIndex = next;

    if (juce::isPositiveAndBelow (next, count))
        loadPreset (presetFiles[next]);
}

void MenuBar::loadPreset (const juce::File& file)
{
    const int i = presetFiles.indexOf (file);
    processor->loadPresetFile (file);

    // The file may store the preset that was shown when it was saved: what was
    // loaded is this file, whatever the restore delivers later.
    manager->getSetter (SELECTED_PRESET)->flush();

    if (i >= 0)
    {
        currentPresetIndex = i;
        manager->setNonAutomatableValue (this, SELECTED_PRESET, file.getFullPathName());
    }

    showPresetName (file.getFileNameWithoutExtension());
}

juce::PopupMenu MenuBar::buildPresetMenu()
{
    const auto root = KVQqPluginInstance::getPresetFolder();
    PresetFolderNode tree;

    for (auto& file : presetFiles)
    {
        auto* node = &tree;
        const auto folders = juce::StringArray::fromTokens (file.getParentDirectory().getRelativePathFrom (root), "/", "");

        if (file.getParentDirectory() != root)
            for (auto& f : folders)
                node = &node->folder (f);

        node->files.add (file);
    }

    std::function<juce::PopupMenu (const PresetFolderNode&)> toMenu = [&] (const PresetFolderNode& node)
    {
        juce::PopupMenu menu;

        for (auto& sub : node.folders)
            menu.addSubMenu (sub->name, toMenu (*sub), true);

        for (auto& file : node.files)
            menu.addItem (file.getFileNameWithoutExtension(), [safe = SafePointer<MenuBar> (this), file]
            {
                if (safe != nullptr)
                    safe->loadPreset (file);
            });

        return menu;
    };

    auto menu = toMenu (tree);
    menu.addSeparator();
    menu.addItem ("Save as...", [safe = SafePointer<MenuBar> (this)] { if (safe != nullptr) safe->post (savePresetCommand); });
    menu.addItem ("Open preset from file...", [safe = SafePointer<MenuBar> (this)] { if (safe != nullptr) safe->post (loadPresetCommand); });
    menu.addItem ("Show preset folder...", [safe = SafePointer<MenuBar> (this), root]
    {
        if (safe != nullptr)
        {
            root.createDirectory();
            safe->revealFolder (root);
        }
    });
    return menu;
}

void MenuBar::showPresetMenu()
{
    rescanPresets();
    auto menu = buildPresetMenu();
    menu.setLookAndFeel (lookAndFeel);
    presetMenu.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&presetNameButton));
}

//==============================================================================
// Settings menu

juce::PopupMenu MenuBar::buildSettingsMenu (bool withPresetFileItems) const
{
    const bool hintsOn = readsTrue (manager->getNonAutomatableValue (HINTS_VISIBLE));
    const bool analyserOn = readsTrue (manager->getNonAutomatableValue (ANALYSER_ON_OFF));
    const auto s = (float) (double) manager->getNonAutomatableValue (SCALE_FACTOR);
    const float r = std::round (s * 100.0f) / 100.0f;

    juce::PopupMenu menu;
    menu.addItem (hints, juce::String (hintsOn ? "Hide" : "Show") + " hints", true, hintsOn);
    menu.addSeparator();
    menu.addItem (snapshotSettings, "Snapshot settings", true, false);
    menu.addSeparator();
    menu.addItem (quantizeKnobs, "Quantize knobs", true, readsTrue (manager->getNonAutomatableValue (QUANTIZE_KNOBS)));
    menu.addItem (autoAudition, "Auto audition", true, readsTrue (manager->getNonAutomatableValue (AUDITING_OPTION)));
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
    menu.addItem (versionLine, juce::String ("Plugin version: ") + "1.0.6" + " " + "build-08-26", false, false);
    return menu;
}

void MenuBar::showSettingsMenu()
{
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();

    auto menu = buildSettingsMenu (shift);
    menu.setLookAndFeel (lookAndFeel);
    settingsMenu.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (getButton (settingsButton)),
                                 [safe = SafePointer<MenuBar> (this)] (int result)
                                 {
                                     if (safe != nullptr)
                                         safe->settingsMenuResult (result);
                                 });
}

void MenuBar::settingsMenuResult (int itemId)
{
    auto flip = [this] (int index, juce::VtParamsManager::NonAutomatableParamListener* source)
    {
        const bool b = ! readsTrue (manager->getNonAutomatableValue (index));
        manager->setNonAutomatableValue (source, index, b);
        return b;
    };

    for (auto& size : guiSizes)
    {
        if (itemId == size.id)
        {
            manager->setNonAutomatableValue (this, SCALE_FACTOR, size.scale);
            // The window takes its size from the scale when it opens.
            dropAnalyserSettingsWindow();
            return;
        }
    }

    switch (itemId)
    {
        case recallHardware:  post (CommandIds::revertHardwareSettings); break;
        case quantizeKnobs:   flip (QUANTIZE_KNOBS, this); break;
        case autoAudition:    auditionButton.setToggleState (flip (AUDITING_OPTION, this), juce::dontSendNotification); break;
        case analyserOnOff:   flip (ANALYSER_ON_OFF, nullptr); break;
        case hints:           flip (HINTS_VISIBLE, nullptr); break;
        case savePresetFile:  post (savePresetCommand); break;
        case loadPresetFile:  post (loadPresetCommand); break;

        // The windows count as open while they exist: the stored flags can be
        // true with no window (a fresh instance, a state saved while open).
        case snapshotSettings:
            if (snapshotSettingsWindow == nullptr)
            {
                manager->setNonAutomatableValue (this, SNAPSHOTS_SETTINGS_WINDOW_OPEN, true);
                openSnapshotSettingsWindow();
            }
            break;

        case analyserSettings:
            if (analyserSettingsWindow == nullptr)
            {
                manager->setNonAutomatableValue (this, ANALYSER_SETTINGS_WINDOW_OPEN, true);
                openAnalyserSettingsWindow (true);
                analyserSettingsButton.setToggleState (true, juce::dontSendNotification);
            }
            break;

        default: break;
    }
}

//==============================================================================
// Settings windows

juce::Component* MenuBar::createSnapshotSettingsWindow (std::function<void()> onClose)
{
    const float s = juce::vtScaleFactor (manager->getNonAutomatableValue (SCALE_FACTOR));
    auto* window = new SettingsWindow (manager);
    window->onClose = std::move (onClose);
    window->openCentredOn (editor, juce::roundToInt ((float) SettingsWindow::designWidth * s),
                           juce::roundToInt ((float) SettingsWindow::designHeight * s));
    return window;
}

juce::Component* MenuBar::createAnalyserSettingsWindow (std::function<void()> onClose)
{
    const float s = juce::vtScaleFactor (manager->getNonAutomatableValue (SCALE_FACTOR));
    auto* window = new KVQ_FFT_SettingsWindow (manager);
    window->onClose = std::move (onClose);
    window->getSettings().setGestureModifiers (resetModifiers, fineModifiers);
    window->openCentredOn (editor, juce::roundToInt ((float) KVQ_FFT_SettingsWindow::designWidth * s),
                           juce::roundToInt ((float) KVQ_FFT_SettingsWindow::designHeight * s));
    return window;
}

void MenuBar::openSnapshotSettingsWindow()
{
    if (snapshotSettingsWindow == nullptr)
        snapshotSettingsWindow = createSnapshotSettingsWindow ([safe = SafePointer<MenuBar> (this)]
        {
            if (safe != nullptr)
                safe->onSnapshotSettingsWindowClosed();
        });
}

void MenuBar::openAnalyserSettingsWindow (bool shouldBeOpen)
{
    if (shouldBeOpen && analyserSettingsWindow == nullptr)
        analyserSettingsWindow = createAnalyserSettingsWindow ([safe = SafePointer<MenuBar> (this)]
        {
            if (safe != nullptr)
                safe->onAnalyserSettingsWindowClosed();
        });
    else if (! shouldBeOpen)
        delete analyserSettingsWindow.getComponent();
}

void MenuBar::dropAnalyserSettingsWindow()
{
    if (auto* w = analyserSettingsWindow.getComponent())
    {
        delete w;
        onAnalyserSettingsWindowClosed();
    }
}

void MenuBar::onAnalyserSettingsWindowClosed()
{
    manager->setNonAutomatableValue (this, ANALYSER_SETTINGS_WINDOW_OPEN, false);
    analyserSettingsButton.setToggleState (false, juce::dontSendNotification);
}

void MenuBar::onSnapshotSettingsWindowClosed()
{
    manager->setNonAutomatableValue (this, SNAPSHOTS_SETTINGS_WINDOW_OPEN, false);
}

//==============================================================================
// Unit selector

void MenuBar::connectionListChanged()
{
    if (unitManager != nullptr)
        getUsbButton().setUnitsAvailable ((int) unitManager->getConnectionList().size());
}

juce::PopupMenu MenuBar::buildUnitSelector()
{
    juce::PopupMenu menu;

    if (unitManager == nullptr)
        return menu;

    const auto* ownBridge = static_cast<const juce::HidDevice::Listener*> (processor->getHidBridge());
    int row = 0;

    for (auto& info : unitManager->getConnectionList())
    {
        const auto kind = UnitSelectorRow::Kind::of (info, ownBridge);
        const auto serial = info.serialNumber;
        auto action = [safe = SafePointer<MenuBar> (this), serial, disconnect = kind.disconnect]
        {
            if (safe == nullptr)
                return;
            if (disconnect)
                safe->disconnectUnit();
            else
                safe->connectUnit (serial);
        };

        menu.addCustomItem (++row, std::make_unique<UnitSelectorRow> (serial, kind, std::move (action)), nullptr, {});
    }

    return menu;
}

void MenuBar::openDeviceSelector()
{
    closeUnitSelector();
    auto menu = buildUnitSelector();
    menu.setLookAndFeel (&unitSelectorLookAndFeel);

    if (menu.getNumItems() > 0)
        unitSelectorMenu.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&getUsbButton()));
}

void MenuBar::connectUnit (juce::int64 serial)
{
    manager->setNonAutomatableValue (nullptr, SHOULD_BE_CONNECTED, true);
    processor->connectUnit (serial);
    closeUnitSelector();
}

void MenuBar::disconnectUnit()
{
    manager->setNonAutomatableValue (nullptr, SHOULD_BE_CONNECTED, false);
    processor->releaseUnit();
    closeUnitSelector();
}

void MenuBar::closeUnitSelector()
{
    unitSelectorMenu.close();
}

//==============================================================================
// Look and layout

void MenuBar::lookAndFeelChanged()
{
    const auto scheme = barScheme();

    for (juce::MenuBarButton* b : { (juce::MenuBarButton*) &previousPresetButton, (juce::MenuBarButton*) &presetNameButton,
                                    (juce::MenuBarButton*) &nextPresetButton, (juce::MenuBarButton*) &auditionButton,
                                    (juce::MenuBarButton*) &analyserButton, (juce::MenuBarButton*) &analyserSettingsButton })
        b->setColours (scheme);

    juce::VtMainMenu::lookAndFeelChanged();
}

void MenuBar::paint (juce::Graphics& g)
{
    paintBackground (g);
}

void MenuBar::resized()
{
    juce::VtMainMenu::resized();

    const int H = getHeight(), W = getWidth();
    const float Hf = (float) H;
    const int p = H - juce::roundToInt (0.6f * Hf);
    const int t = juce::roundToInt (1.6f * Hf);
    const int o = juce::roundToInt (1.3f * Hf);

    place (analyserSettingsButton, { getUsbButton().getX() - H - p, 0, H, H }, 0.5f * Hf);
    place (analyserButton, { analyserSettingsButton.getX() - t, 0, t, H }, 0.65f * Hf);
    place (auditionButton, { analyserButton.getX() - t - o, 0, H, H }, 0.8f * Hf);

    const auto a = (float) ((double) W * 0.2);
    const auto settingsRight = (float) getButton (settingsButton)->getRight();
    const int x = (int) (((float) getButton (undoButton)->getX() - settingsRight - a) * 0.5f + settingsRight);

    place (presetNameButton, { x, 0, (int) a, H }, 0.6f * Hf);
    place (previousPresetButton, { (int) ((float) x - Hf), 0, H, H }, 0.4f * Hf);
    place (nextPresetButton, { presetNameButton.getRight(), 0, H, H }, 0.4f * Hf);
}
