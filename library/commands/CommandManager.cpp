/*
 * Queues commands and hands them out one per asynchronous callback, so a long queue does not hold
 * up the message loop in one go. postCommand() triggers the callback, and dispatchOne() triggers
 * it again while commands remain.
 */
#include "library/commands/CommandManager.h"

namespace juce
{

CommandManager::CommandManager() = default;

CommandManager::~CommandManager()
{
    callback.cancelPendingUpdate();
    queue.clear();
}

void CommandManager::postCommand (std::unique_ptr<VtCommand> command)
{
    if (command == nullptr)
        return;

    queue.push_back (std::move (command));
    callback.triggerAsyncUpdate();
}

void CommandManager::addListener (CommandListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CommandManager::removeListener (CommandListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void CommandManager::unhandledCommand (std::unique_ptr<VtCommand>) {}

void CommandManager::dispatchOne()
{
    if (queue.empty())
        return;

    // Taken off the queue before any listener runs, so a handler can post further commands without
    // disturbing this one. Listeners see a raw pointer; ownership stays here until
    // unhandledCommand() receives it.
    auto command = std::move (queue.front());
    queue.pop_front();

    bool handled = false;

    // Newest listener first; re-check the bound since a handler may remove listeners.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;

        if (listeners.getUnchecked (i)->handleCommand (command.get()))
        {
            handled = true;
            break;
        }
    }

    if (! handled)
        unhandledCommand (std::move (command));

    if (! queue.empty())
        callback.triggerAsyncUpdate();
}

} // namespace juce
