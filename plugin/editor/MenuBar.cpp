/*
 * Runs two flows through the bar. A click posts a command, writes a store value or calls one of
 * the held menu objects. In the other direction the listener callbacks only mark which value
 * changed and ask for a refresh; applyPendingChanges then takes the marks, reads the current
 * values from the store and sets the buttons. Toggle states coming from the store are set without
 * notification, so they do not run the click handlers and write back. The constructor registers
 * the listeners and the destructor removes them before the windows are closed.
 */
#include "plugin/editor/MenuBar.h"
#include "library/editor/VtOpenGestures.h"

#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/MenuBarProcessor.h"
#include "plugin/shared/CommandIds.h"
#include "plugin/shared/EmbeddedResources.h"

namespace
{
// The values the bar mirrors; ANALYSER SETTINGS WINDOW OPEN opens a window, so it is heard silently.
constexpr int mirroredValues[] = { IS_CONNECTED, CAN_UNDO, CAN_REDO, CAN_PASTE, AUDITING_OPTION, ANALYSER_ON_OFF };

// The bar's own toggles light yellow; the base's buttons keep the base scheme.
juce::MenuColourScheme barScheme()
{
    auto scheme = juce::MenuColourScheme::defaults();
    scheme.colours[juce::MenuColourScheme::toggledContent] = juce::Colour (0xfffee205u);
    return scheme;
}
}

//==============================================================================
MenuBar::MenuBar (juce::Component* editorToUse, MenuBarProcessor& processorToUse,
                  KVQqParamsManager* managerToUse, KVQq_LAF* lookAndFeelToUse,
                  std::unique_ptr<SettingsWindowOwner> windowsToUse)
    : editor (editorToUse), processor (processorToUse), manager (managerToUse), lookAndFeel (lookAndFeelToUse), windows (windowsToUse != nullptr ? std::move (windowsToUse) : std::make_unique<SettingsWindowOwner> (*manager, editor)), presets (*manager, processor, this, [this] (const juce::String& name) { presetNameButton.setText (name); }), settings (*manager, processor, *windows, this), unitSelector (*manager, processor, getUsbButton())
{
    presetNameButton.setText ("Default");
    setToggleIcon (previousArrowIcon, previousPresetButton);
    setToggleIcon (nextArrowIcon, nextPresetButton);
    addAndMakeVisible (presetNameButton);
    addAndMakeVisible (previousPresetButton);
    addAndMakeVisible (nextPresetButton);

    previousPresetButton.onClick = [this] { presets.step (-1); };
    presetNameButton.onClick = [this] { presets.show (presetNameButton, lookAndFeel); };
    nextPresetButton.onClick = [this] { presets.step (1); };
    // Lists the files and shows the stored preset's name through the callback given to presets,
    // replacing the "Default" set above if that preset is in the list.
    presets.rescan();

    getButton (undoButton)->onClick = [this] { processor.post (CommandIds::undo); };
    getButton (redoButton)->onClick = [this] { processor.post (CommandIds::redo); };
    getButton (copyButton)->onClick = [this] { processor.post (CommandIds::copy); };
    // Paste goes through a method of its own because a right click offers a different action.
    getButton (pasteButton)->onClick = [this] { onPasteClicked(); };
    getButton (resetButton)->onClick = [this] { processor.post (CommandIds::resetPreset); };

    struct Toggle
    {
        juce::Vt_ComponentWithHint<juce::MenuBarShapeButton>& button;
        int icon;
        int index;
    };
    for (auto t : { Toggle { analyserButton, barsIcon, ANALYSER_ON_OFF },
                    Toggle { analyserSettingsButton, gearIcon, ANALYSER_SETTINGS_WINDOW_OPEN },
                    Toggle { auditionButton, auditionIcon, AUDITING_OPTION } })
    {
        setToggleIcon (t.icon, t.button);
        // The button flips before onClick runs, so the handlers below read the new state from
        // getToggleState, not the one before the click.
        t.button.setClickingTogglesState (true);
        t.button.setToggleable (true);
        t.button.setNonAutomatableHint (manager, t.index);
        addAndMakeVisible (t.button);
    }

    analyserButton.onClick = [this] {
        manager->setNonAutomatableValue (this, ANALYSER_ON_OFF, analyserButton.getToggleState());
    };
    // A click opens or closes the window here as well as recording the state; a change that
    // arrives from the store takes the other path, through applyNonAutomatable.
    analyserSettingsButton.onClick = [this] {
        const bool open = analyserSettingsButton.getToggleState();
        manager->setNonAutomatableValue (this, ANALYSER_SETTINGS_WINDOW_OPEN, open);
        openAnalyserSettingsWindow (open);
    };
    auditionButton.onClick = [this] {
        manager->setNonAutomatableValue (this, AUDITING_OPTION, auditionButton.getToggleState());
    };

    // The settings menu can change these two values as well. It updates the buttons through these
    // callbacks, without notification, so the click handlers above do not run a second time.
    settings.showAuditionOn = [this] (bool on) { auditionButton.setToggleState (on, juce::dontSendNotification); };
    settings.showAnalyserSettingsOpen = [this] (bool on) { analyserSettingsButton.setToggleState (on, juce::dontSendNotification); };

    // When the window closes by itself no click has taken place, so both the stored state and the
    // toggle have to be brought back to off here.
    windows->onAnalyserClosed = [this] {
        manager->setNonAutomatableValue (this, ANALYSER_SETTINGS_WINDOW_OPEN, false);
        analyserSettingsButton.setToggleState (false, juce::dontSendNotification);
    };
    windows->onSnapshotClosed = [this] { manager->setNonAutomatableValue (this, SNAPSHOTS_SETTINGS_WINDOW_OPEN, false); };

    // "Snapshot:" stands for the panel it shows and hides.
    snapshotLabel.setNonAutomatableHint (manager, SNAPSHOT_VISIBLE);

    onSnapshotChanged = [this] (int index) { juce::VtOpenGestures (manager, this).write (SNAPSHOT, (float) index); };

    setFocusContainerType (FocusContainerType::focusContainer);
    setTitle ("Menu bar");
    // The button id is used directly as the index, so the order of these strings must follow the
    // ids from settingsButton to resetButton; a button added in that range needs its title at the
    // same place.
    const char* titles[] = { "Settings", "Undo", "Redo", "Copy", "Paste", "Reset to default" };
    for (int i = settingsButton; i <= resetButton; ++i)
        getButton (i)->setTitle (titles[i]);
    auditionButton.setTitle ("Audition");

    manager->addAutomatableListener (this, SNAPSHOT, false);
    for (auto index : mirroredValues)
        manager->addNonAutomatableListener (this, index, false);
    manager->addNonAutomatableListener (this, ANALYSER_SETTINGS_WINDOW_OPEN, true);
    manager->addNonAutomatableListener (this, SELECTED_PRESET, false);

    // Brings posted commands to handleCommand, which acts on the device selector request alone.
    processor.getCommands().addListener (this);

    // Gives the buttons their first colours. Called from a constructor, this runs the bar's own
    // version, even if a subclass overrides it.
    lookAndFeelChanged();
}

MenuBar::~MenuBar()
{
    settings.close();

    // The listeners go before closeAll, so store writes made by the closing windows' callbacks are
    // not reported back to a bar that is being destroyed. The callbacks still find the buttons and
    // the manager, since members outlive the destructor body.
    manager->removeAutomatableListener (this, SNAPSHOT);
    for (auto index : mirroredValues)
        manager->removeNonAutomatableListener (this, index);
    manager->removeNonAutomatableListener (this, ANALYSER_SETTINGS_WINDOW_OPEN);
    manager->removeNonAutomatableListener (this, SELECTED_PRESET);

    processor.getCommands().removeListener (this);

    // Closing the editor closes its windows as their own close would.
    windows->closeAll();

    unitSelector.close();
    presets.close();
    pasteMenu.close();
}

void MenuBar::setGestureModifiers (int resetModifiers, int fineModifiers)
{
    windows->setGestureModifiers (resetModifiers, fineModifiers);
}

void MenuBar::setToggleIcon (int kind, juce::MenuBarShapeButton& button)
{
    // A kind without an outline leaves the button's shape as it was.
    if (auto outline = EmbeddedResources::menuBarIcon (kind))
        button.setShape (EmbeddedResources::loadOutline (*outline));
}

bool MenuBar::handleCommand (juce::VtCommand* command)
{
    // False tells the caller that the command was not handled here; a null command gets the same
    // answer.
    if (command == nullptr || command->getCommandID() != CommandIds::showDeviceSelector)
        return false;

    openDeviceSelector();
    return true;
}

void MenuBar::showSettingsMenu() { settings.show (*getButton (settingsButton), lookAndFeel); }
void MenuBar::settingsMenuResult (int itemId) { settings.choose (itemId); }
void MenuBar::openDeviceSelector() { unitSelector.open(); }

void MenuBar::openAnalyserSettingsWindow (bool shouldBeOpen)
{
    windows->openAnalyser (shouldBeOpen);
}

//==============================================================================
void MenuBar::onPasteClicked()
{
    if (! getButton (pasteButton)->wasRightClick())
    {
        processor.post (CommandIds::paste);
        return;
    }

    juce::PopupMenu menu;
    menu.addItem ("Paste to all snapshots", [safe = SafePointer<MenuBar> (this)] {
        if (safe != nullptr)
            safe->processor.post (CommandIds::pasteToAll);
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

    // Set before the refresh is requested, because the refresh may run at once and would otherwise
    // find nothing to do. The value passed in is ignored: several changes before one refresh
    // collapse into a single read of the latest value.
    pendingSnapshot = true;
    refresh.refreshNowOrLater();
}

void MenuBar::nonAutomatableParamChanged (int index, const juce::var&)
{
    // The store tells only of its own indices.
    jassert (juce::isPositiveAndBelow (index, (int) NUM_NON_AUTOMATABLE_PARAMS));
    if (! juce::isPositiveAndBelow (index, (int) NUM_NON_AUTOMATABLE_PARAMS))
        return;

    // Index 3 sets bit 0x8. The cast comes before the shift because shifting a plain int would be
    // undefined for high indices, and the atomic OR keeps bits that other threads set at the same
    // moment.
    pendingNonAutomatable |= (juce::uint64) 1 << index;
    refresh.refreshNowOrLater();
}

void MenuBar::applyPendingChanges()
{
    // The flag is cleared before the store is read. A change that arrives during the read sets it
    // again and gets its own refresh, whereas clearing it afterwards could lose that change.
    if (pendingSnapshot.exchange (false))
    {
        // Clamped as a float, so no value is out of int range when truncated.
        const auto v = manager->getAutomatableValue (SNAPSHOT);
        // A value of 2.7 becomes 2 if that many snapshots exist, a negative one becomes 0 and one
        // too large becomes the last index. NaN and infinity keep the current snapshot.
        setSnapshotIndex (std::isfinite (v) ? (int) juce::jlimit (0.0f, (float) (numSnapshots - 1), v) : getSnapshotIndex());
    }

    // Takes all marks in one step, so bits set from here on wait for the next refresh.
    auto pending = pendingNonAutomatable.exchange (0);

    // Shifting right moves each mark to the lowest bit in turn: pending 0b1010 applies indices 1
    // and 3, then stops because nothing is left.
    for (int index = 0; pending != 0; ++index, pending >>= 1)
        if ((pending & 1) != 0)
            applyNonAutomatable (index);
}

void MenuBar::applyNonAutomatable (int index)
{
    // Read for every index, but it has no meaning for SELECTED_PRESET, whose text the preset menu
    // reads itself.
    const bool on = (bool) manager->getNonAutomatableValue (index);

    switch (index)
    {
        case IS_CONNECTED: getUsbButton().setConnected (on); break;
        case CAN_UNDO: getButton (undoButton)->setEnabled (on); break;
        case CAN_REDO: getButton (redoButton)->setEnabled (on); break;
        case CAN_PASTE: getButton (pasteButton)->setEnabled (on); break;
        case ANALYSER_ON_OFF: analyserButton.setToggleState (on, juce::dontSendNotification); break;
        case AUDITING_OPTION: auditionButton.setToggleState (on, juce::dontSendNotification); break;
        case SELECTED_PRESET: presets.followSelectedPreset(); break;
        case ANALYSER_SETTINGS_WINDOW_OPEN:
            openAnalyserSettingsWindow (on);
            analyserSettingsButton.setToggleState (on, juce::dontSendNotification);
            break;
        default: break;
    }
}

//==============================================================================
// Look and layout

void MenuBar::lookAndFeelChanged()
{
    const auto scheme = barScheme();

    // The casts give the list one element type, as the buttons are of different classes. A new
    // button of the bar has to be added here to get the bar's scheme.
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
    // Must come first: the positions of the USB, settings and undo buttons are read below.
    juce::VtMainMenu::resized();

    const int H = getHeight(), W = getWidth();
    const float Hf = (float) H;
    // All spacing follows the height. At H = 40, p is 40 - 24 = 16, t is 64 and o is 52.
    const int p = H - juce::roundToInt (0.6f * Hf);
    const int t = juce::roundToInt (1.6f * Hf);
    const int o = juce::roundToInt (1.3f * Hf);

    // Placed from right to left, each from the one before, so the order matters. At H = 40 the
    // settings toggle ends 16 pixels before the USB button, the analyser toggle touches it, and
    // the audition toggle ends 64 + 52 - 40 = 76 pixels before the analyser toggle.
    place (analyserSettingsButton, { getUsbButton().getX() - H - p, 0, H, H }, 0.5f * Hf);
    place (analyserButton, { analyserSettingsButton.getX() - t, 0, t, H }, 0.65f * Hf);
    place (auditionButton, { analyserButton.getX() - t - o, 0, H, H }, 0.8f * Hf);

    const auto a = (float) ((double) W * 0.2);
    const auto settingsRight = (float) getButton (settingsButton)->getRight();
    // Centres the name, a fifth of the bar wide, between the settings and undo buttons. With W =
    // 1000, settings ending at 100 and undo starting at 600, x is (600 - 100 - 200) / 2 + 100 =
    // 250. The arrows then sit directly on either side.
    const int x = (int) (((float) getButton (undoButton)->getX() - settingsRight - a) * 0.5f + settingsRight);

    place (presetNameButton, { x, 0, (int) a, H }, 0.6f * Hf);
    place (previousPresetButton, { (int) ((float) x - Hf), 0, H, H }, 0.4f * Hf);
    place (nextPresetButton, { presetNameButton.getRight(), 0, H, H }, 0.4f * Hf);
}
