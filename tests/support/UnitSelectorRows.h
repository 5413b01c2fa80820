/*
 * Flattens a JUCE popup menu into plain values that a test can compare and print, and finds the
 * live row component behind a serial. Both walks pass over items whose custom component is missing
 * or of another type, and neither enters submenus.
 */
#pragma once

// The rows a unit selector menu shows, read back from its custom components,
// for the selector's and the row's tests.

#include "plugin/editor/UnitSelectorRow.h"

#include <ostream>
#include <vector>

namespace UnitSelectorRows
{
struct Row
{
    int id;
    juce::int64 serial;
    juce::String button; // empty when the row offers none
    bool accent;
};

inline std::ostream& operator<< (std::ostream& os, const Row& r)
{
    return os << "{ id " << r.id << ", serial " << r.serial << ", " << r.button << (r.accent ? ", accent" : "") << " }";
}

inline bool operator== (const Row& a, const Row& b)
{
    return a.id == b.id && a.serial == b.serial && a.button == b.button && a.accent == b.accent;
}

inline std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto* row = dynamic_cast<UnitSelectorRow*> (it.getItem().customComponent.get());
        if (row == nullptr)
            continue;
        auto& b = row->getButton();
        // A button shown but disabled counts as not offered, so its text is left out.
        rows.push_back ({ it.getItem().itemID, row->getSerial(),
                          b.isVisible() && b.isEnabled() ? b.getButtonText() : juce::String(), row->hasAccentText() });
    }
    return rows;
}

// Null when no row has the serial; with duplicates the first wins. The component belongs to the
// menu's item, so use it while the menu lives.
inline UnitSelectorRow* rowFor (const juce::PopupMenu& menu, juce::int64 serial)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* row = dynamic_cast<UnitSelectorRow*> (it.getItem().customComponent.get()))
            if (row->getSerial() == serial)
                return row;
    return nullptr;
}
} // namespace UnitSelectorRows
