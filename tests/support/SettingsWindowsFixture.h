#pragma once

#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/ProcessorMenuBarLink.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"

// A real menu bar over a stand-in editor, to open the settings windows as the
// product does. Desktop windows need the test command's X server; it has no
// window manager, so closes and keys are called directly.
struct SettingsWindowsFixture : ProcessorFixture
{
    KVQq_LAF laf;
    juce::Component editor;
    std::unique_ptr<ProcessorMenuBarLink> link;
    std::unique_ptr<MenuBar> bar;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs an X server (the test command starts one)";
        editor.setBounds (100, 100, 1332, 700);
        link = std::make_unique<ProcessorMenuBarLink> (*processor);
        bar = std::make_unique<MenuBar> (&editor, *link, &store(), &laf);
    }

    void TearDown() override
    {
        bar.reset();
        ProcessorFixture::TearDown();
    }

    juce::var na (int index) { return store().getNonAutomatableValue (index); }
    void set (int index, juce::var v) { store().setNonAutomatableValue (nullptr, index, v); }

    /** Whether the window went once the message loop ran. */
    static bool deleted (const juce::Component::SafePointer<juce::Component>& w)
    {
        return kvqtest::pumpMessagesUntil ([&] { return w == nullptr; });
    }
};
