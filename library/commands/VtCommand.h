#pragma once

#include <JuceHeader.h>

namespace juce
{

/** A command named by an identifier, handed through a CommandManager. */
class VtCommand
{
public:
    explicit VtCommand (const Identifier& id) : commandID (id) {}
    virtual ~VtCommand() = default;

    const Identifier& getCommandID() const noexcept { return commandID; }

    Identifier commandID;

    JUCE_LEAK_DETECTOR (VtCommand)
};

} // namespace juce
