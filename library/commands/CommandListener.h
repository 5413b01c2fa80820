#pragma once

#include "library/commands/VtCommand.h"

namespace juce
{

/** Handles commands of a CommandManager. The command is lent for the call only. */
class CommandListener
{
public:
    virtual ~CommandListener() = default;

    /** Returns true when this listener dealt with the command. */
    virtual bool handleCommand (VtCommand* command) = 0;
};

} // namespace juce
