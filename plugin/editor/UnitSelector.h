#pragma once

#include <JuceHeader.h>
#include "library/editor/VtOwnedPopupMenu.h"
#include "library/widgets/MenuBarUsbButton.h"
#include "plugin/hardware/KVQqHidManager.h"

class KVQqParamsManager;
class MenuBarProcessor;

/** The popup under the USB button that chooses the unit this instance
    drives: one row per unit the process-wide unit manager lists, each with
    its connection ID and a CONNECT or DISCONNECT button. It also keeps the
    USB button's blinking in step with the list. A row's action after the
    selector is gone does nothing. Message thread only. */
class UnitSelector : private KVQqHidManager::ConnectionListListener
{
public:
    UnitSelector (KVQqParamsManager& store, MenuBarProcessor& processor, juce::MenuBarUsbButton& usbButton);
    ~UnitSelector() override;

    /** One row per listed unit, in the manager's order; item ids are row + 1. */
    juce::PopupMenu build();
    /** Closes the selector if open, then opens it anew when any unit is listed. */
    void open();
    void connect (juce::int64 serial);
    void disconnect();
    void close() { popup.close(); }

    juce::PopupMenu* getOpenMenu() const noexcept { return popup.getMenu(); }

    void connectionListChanged() override;

private:
    KVQqParamsManager& store;
    MenuBarProcessor& processor;
    juce::MenuBarUsbButton& usbButton;
    KVQqHidManager* unitManager = nullptr; // counted reference
    juce::LookAndFeel_V4 lookAndFeel;
    juce::VtOwnedPopupMenu popup;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UnitSelector)
    JUCE_DECLARE_NON_COPYABLE (UnitSelector)
};
