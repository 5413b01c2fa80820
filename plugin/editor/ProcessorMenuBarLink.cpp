/*
 * Forwards each call of the bar's interface straight to the plug-in instance and keeps no state of
 * its own.
 */
#include "plugin/editor/ProcessorMenuBarLink.h"

#include "plugin/core/KVQqPluginInstance.h"
#include "plugin/hardware/KVQqHidBridge.h"

juce::CommandManager& ProcessorMenuBarLink::getCommands()
{
    // The plug-in instance itself serves as the command queue.
    return processor;
}

const juce::HidDevice::Listener* ProcessorMenuBarLink::getUnitLink() const
{
    return processor.getHidBridge();
}

void ProcessorMenuBarLink::connectUnit (juce::int64 serial)
{
    processor.connectUnit (serial);
}

void ProcessorMenuBarLink::releaseUnit()
{
    processor.releaseUnit();
}

void ProcessorMenuBarLink::loadPresetFile (const juce::File& file)
{
    processor.loadPresetFile (file);
}
