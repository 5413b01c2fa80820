#pragma once

#include <JuceHeader.h>
#include "library/commands/CommandManager.h"
#include "library/commands/VtCommand.h"
#include "library/hid/HidDevice.h"

/** What the menu bar and its menus need of the processor: the command queue,
    the unit claim and the preset load. The editor hands the bar one, so that
    the bar depends on these few calls rather than on the whole plug-in
    instance, and tests can stand in for the processor. Message thread only. */
class MenuBarProcessor
{
public:
    virtual ~MenuBarProcessor() = default;

    /** The queue the bar's buttons and menus post their commands to. */
    virtual juce::CommandManager& getCommands() = 0;
    /** Posts a command with that identifier, to run later on the message thread. */
    void post (const juce::Identifier& command) { getCommands().postCommand (std::make_unique<juce::VtCommand> (command)); }
    /** The unit link this instance holds now (nullptr for none): its unit is
        the one the unit selector offers to disconnect. */
    virtual const juce::HidDevice::Listener* getUnitLink() const = 0;
    virtual void connectUnit (juce::int64 serial) = 0;
    virtual void releaseUnit() = 0;
    virtual void loadPresetFile (const juce::File&) = 0;
};
