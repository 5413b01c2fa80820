/*
 * Adapts the plug-in instance to the interface the menu bar works with, so the bar needs no
 * knowledge of the instance's class.
 */
#pragma once

#include "plugin/editor/MenuBarProcessor.h"

class KVQqPluginInstance;

/** The menu bar's view of the product processor. */
class ProcessorMenuBarLink : public MenuBarProcessor
{
public:
    explicit ProcessorMenuBarLink (KVQqPluginInstance& processorToUse) noexcept : processor (processorToUse) {}

    juce::CommandManager& getCommands() override;
    const juce::HidDevice::Listener* getUnitLink() const override;
    void connectUnit (juce::int64 serial) override;
    void releaseUnit() override;
    void loadPresetFile (const juce::File&) override;

private:
    /* Held by reference and not owned: the instance must outlive this link. */
    KVQqPluginInstance& processor;
};
