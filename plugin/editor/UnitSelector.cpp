/*
 * Builds a popup with one row per listed unit and turns a press on a row's button into a connect
 * or disconnect. open() closes the old popup, then build() compares each unit's owner with the
 * processor's own link, so the rows show the state at the moment of opening. A list change while
 * the popup is open updates the USB button and leaves the rows as they are.
 */
#include "plugin/editor/UnitSelector.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/MenuBarProcessor.h"
#include "plugin/editor/UnitSelectorRow.h"

UnitSelector::UnitSelector (KVQqParamsManager& storeToUse, MenuBarProcessor& processorToUse, juce::MenuBarUsbButton& button)
    : store (storeToUse), processor (processorToUse), usbButton (button)
{
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff303030u));
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1e1e1eu));

    // A counted reference: the manager lives as long as this selector needs it.
    unitManager = KVQqHidManager::getInstanceWithReference();
    if (unitManager != nullptr)
        unitManager->addConnectionListListener (this);
    // Gives the USB button its first count without waiting for a change in the list.
    connectionListChanged();
}

UnitSelector::~UnitSelector()
{
    // Closed first, while the look and feel its menu draws with still exists.
    close();
    if (unitManager != nullptr)
    {
        // The listener goes before the reference, because the manager may be gone after the
        // release.
        unitManager->removeConnectionListListener (this);
        unitManager->releaseReference();
    }
}

void UnitSelector::connectionListChanged()
{
    if (unitManager != nullptr)
        usbButton.setUnitsAvailable ((int) unitManager->getConnectionList().size());
}

juce::PopupMenu UnitSelector::build()
{
    juce::PopupMenu menu;

    if (unitManager == nullptr)
        return menu;

    const auto* ownLink = processor.getUnitLink();
    int row = 0;

    for (auto& info : unitManager->getConnectionList())
    {
        const auto kind = UnitSelectorRow::Kind::of (info, ownLink);
        const auto serial = info.serialNumber;
        // The action runs after this loop has ended, so it holds copies of the serial and the
        // choice, not a reference to the list entry.
        auto action = [safe = juce::WeakReference<UnitSelector> (this), serial, disconnect = kind.disconnect] {
            if (auto* self = safe.get())
            {
                if (disconnect)
                    self->disconnect();
                else
                    self->connect (serial);
            }
        };

        // Ids start at 1 because JUCE reports 0 for a menu dismissed without a choice.
        menu.addCustomItem (++row, std::make_unique<UnitSelectorRow> (serial, kind, std::move (action)), nullptr, {});
    }

    return menu;
}

void UnitSelector::open()
{
    close();
    auto menu = build();
    menu.setLookAndFeel (&lookAndFeel);

    if (menu.getNumItems() > 0)
        popup.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&usbButton));
}

void UnitSelector::connect (juce::int64 serial)
{
    // The wish is stored whatever becomes of the connect call, whose outcome is not looked at
    // here.
    store.setNonAutomatableValue (nullptr, SHOULD_BE_CONNECTED, true);
    processor.connectUnit (serial);
    close();
}

void UnitSelector::disconnect()
{
    store.setNonAutomatableValue (nullptr, SHOULD_BE_CONNECTED, false);
    processor.releaseUnit();
    close();
}
