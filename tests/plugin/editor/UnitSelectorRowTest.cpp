#include "support/UnitLinkFixture.h"
#include "plugin/editor/UnitSelectorRow.h"
#include <gtest/gtest.h>

namespace
{
    struct Row
    {
        int id;
        juce::int64 serial;
        juce::String button;   // empty when the row offers none
        bool accent;
    };

    std::ostream& operator<< (std::ostream& os, const Row& r)
    {
        return os << "{ id " << r.id << ", serial " << r.serial << ", " << r.button << (r.accent ? ", accent" : "") << " }";
    }

    bool operator== (const Row& a, const Row& b)
    {
        return a.id == b.id && a.serial == b.serial && a.button == b.button && a.accent == b.accent;
    }

    std::vector<Row> rowsOf (const juce::PopupMenu& menu)
    {
        std::vector<Row> rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto* row = dynamic_cast<UnitSelectorRow*> (it.getItem().customComponent.get());
            if (row == nullptr)
                continue;
            auto& b = row->getButton();
            rows.push_back ({ it.getItem().itemID, row->getSerial(),
                              b.isVisible() && b.isEnabled() ? b.getButtonText() : juce::String(), row->hasAccentText() });
        }
        return rows;
    }

    UnitSelectorRow* rowFor (const juce::PopupMenu& menu, juce::int64 serial)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto* row = dynamic_cast<UnitSelectorRow*> (it.getItem().customComponent.get()))
                if (row->getSerial() == serial)
                    return row;
        return nullptr;
    }
}

TEST (UnitSelectorRowKind, FollowsStatusOwnerAndWhetherTheSerialIsKnown)
{
    using Info = KVQqHidManager::ConnectionInfo;
    KVQqHidBridge* none = nullptr;
    auto* mine = reinterpret_cast<juce::HidDevice::Listener*> (0x10);
    auto* another = reinterpret_cast<juce::HidDevice::Listener*> (0x20);

    struct Case { const char* name; Info info; const juce::HidDevice::Listener* own; bool disconnect, enabled, accent; };
    for (auto& c : { Case { "idle", { 5, Info::idle, nullptr }, mine, false, true, false },
                     Case { "idle, serial unknown", { -1, Info::idle, nullptr }, mine, false, false, false },
                     Case { "busy", { 5, Info::busy, nullptr }, mine, false, false, false },
                     Case { "ours", { 5, Info::connected, mine }, mine, true, true, true },
                     Case { "another's", { 5, Info::connected, another }, mine, true, false, false },
                     Case { "we hold none", { 5, Info::connected, nullptr }, none, true, false, false } })
    {
        const auto k = UnitSelectorRow::Kind::of (c.info, c.own);
        EXPECT_EQ (k.disconnect, c.disconnect) << c.name;
        EXPECT_EQ (k.enabled, c.enabled) << c.name;
        EXPECT_EQ (k.accentText, c.accent) << c.name;
    }
}

