#pragma once

#include <JuceHeader.h>
#include <deque>
#include "library/commands/CommandListener.h"

namespace juce
{

/** A message-thread command queue.

    Each callback dispatches one command: the listeners are offered it from the
    last registered to the first, and a command nobody takes goes to
    unhandledCommand(). Commands still queued when the manager dies are deleted
    without being dispatched.
*/
class CommandManager
{
public:
    CommandManager();
    virtual ~CommandManager();

    void postCommand (std::unique_ptr<VtCommand> command);

    void addListener (CommandListener* listener);
    void removeListener (CommandListener* listener);

    /** Receives a command that no listener took; the default deletes it. */
    virtual void unhandledCommand (std::unique_ptr<VtCommand> command);

    int getNumQueuedCommands() const noexcept { return (int) queue.size(); }

    /** Runs the pending dispatch now, if one is due (message thread). */
    void dispatchPendingCommand() { callback.handleUpdateNowIfNeeded(); }

    class CommandAsyncCallback : public AsyncUpdater
    {
    public:
        explicit CommandAsyncCallback (CommandManager& m) : manager (m) {}
        void handleAsyncUpdate() override { manager.dispatchOne(); }

    private:
        CommandManager& manager;
    };

private:
    void dispatchOne();

    CommandAsyncCallback callback { *this };
    Array<CommandListener*> listeners;
    std::deque<std::unique_ptr<VtCommand>> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandManager)
};

} // namespace juce
