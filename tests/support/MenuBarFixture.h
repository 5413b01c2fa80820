#pragma once

#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/ProcessorMenuBarLink.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"
#include "support/SyntheticMouse.h"
#include <gtest/gtest.h>

// A menu bar over a real processor, with settings windows that are plain
// components, and the helpers that read its popup menus.
namespace menubar_test
{
// Takes every command the bar posts, in order, before anyone else sees it.
struct CommandRecorder : juce::CommandListener
{
    std::vector<juce::String> ids;
    bool handleCommand (juce::VtCommand* c) override
    {
        ids.push_back (c->getCommandID().toString());
        return true;
    }
};

// Settings windows that are plain components; what their own close would
// run is kept, so that a test can close them as their user would.
struct CountingWindows : SettingsWindowOwner
{
    using SettingsWindowOwner::SettingsWindowOwner;
    int snapshotWindowsMade = 0, analyserWindowsMade = 0;
    std::function<void()> snapshotOwnClose, analyserOwnClose;

    std::unique_ptr<juce::Component> createSnapshotWindow (std::function<void()> onClose) override
    {
        ++snapshotWindowsMade;
        snapshotOwnClose = std::move (onClose);
        return std::make_unique<juce::Component> ("snapshot settings");
    }

    std::unique_ptr<juce::Component> createAnalyserWindow (std::function<void()> onClose) override
    {
        ++analyserWindowsMade;
        analyserOwnClose = std::move (onClose);
        return std::make_unique<juce::Component> ("analyser settings");
    }
};

inline bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

struct MenuItem
{
    juce::String text;
    int id;
    bool enabled, ticked;
};

inline std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (! item.isSeparator && ! item.isSectionHeader)
            items.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked });
    }
    return items;
}

// A menu as text: "A(a), C(D(d)), r" with separators left out.
inline juce::String outline (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.subMenu != nullptr)
            parts.add (item.text + "(" + outline (*item.subMenu) + ")");
        else if (! item.isSeparator && ! item.isSectionHeader)
            parts.add (item.text);
    }
    return parts.joinIntoString (", ");
}

inline std::function<void()> actionOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().action;
    ADD_FAILURE() << "no item " << text;
    return [] {};
}
}

struct MenuBarFixture : ProcessorFixture
{
    KVQq_LAF laf;
    menubar_test::CommandRecorder commands;
    std::unique_ptr<ProcessorMenuBarLink> link;
    menubar_test::CountingWindows* windows = nullptr;
    std::unique_ptr<MenuBar> bar;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        home.getPresetFolder().deleteRecursively(); // the factory presets are not this test's
    }

    void TearDown() override
    {
        bar.reset();
        processor->juce::CommandManager::removeListener (&commands);
        ProcessorFixture::TearDown();
    }

    MenuBar& makeBar()
    {
        link = std::make_unique<ProcessorMenuBarLink> (*processor);
        auto w = std::make_unique<menubar_test::CountingWindows> (store(), nullptr);
        windows = w.get();
        bar = std::make_unique<MenuBar> (nullptr, *link, &store(), &laf, std::move (w));
        bar->setBounds (0, 0, 2664, 50);
        processor->juce::CommandManager::addListener (&commands);
        return *bar;
    }

    std::vector<juce::String> postedCommands()
    {
        for (int i = 0; i < 100 && processor->getNumQueuedCommands() > 0; ++i)
            processor->dispatchPendingCommand();
        return std::exchange (commands.ids, {});
    }

    juce::var na (int index) { return store().getNonAutomatableValue (index); }
};
