/*
 * Follows commands from posting to their deletion. A posted command waits in the queue until a
 * callback, or a direct dispatchPendingCommand, offers it to the listeners from the newest to the
 * oldest; if none accepts it, unhandledCommand receives it. Handlers and the fallback write to one
 * shared log, so its order shows the route each command took.
 */
#include "library/commands/CommandManager.h"
#include <gtest/gtest.h>

namespace
{
// Counts live commands so tests can see who deleted what.
struct CountedCommand : juce::VtCommand
{
    // Shared by all tests in the program, so each test has to let its commands die for the next
    // count to be right.
    static inline int alive = 0;
    explicit CountedCommand (const juce::Identifier& id) : VtCommand (id) { ++alive; }
    ~CountedCommand() override { --alive; }
};

std::unique_ptr<juce::VtCommand> cmd (const char* id) { return std::make_unique<CountedCommand> (juce::Identifier (id)); }

struct Handler : juce::CommandListener
{
    Handler (std::string n, std::vector<std::string>& l, juce::StringArray takes) : name (std::move (n)), log (l), accepted (takes) {}
    // Logs before deciding, so refused offers show up in the log too. The onHandle hook runs after
    // the log entry, which lets it judge by the log's size.
    bool handleCommand (juce::VtCommand* c) override
    {
        log.push_back (name + ":" + c->getCommandID().toString().toStdString());
        if (onHandle)
            onHandle();
        return accepted.contains (c->getCommandID().toString());
    }
    std::string name;
    std::vector<std::string>& log;
    juce::StringArray accepted;
    std::function<void()> onHandle;
};

struct Queue : juce::CommandManager
{
    std::vector<std::string>& log;
    explicit Queue (std::vector<std::string>& l) : log (l) {}
    // Ownership arrives with the call, so the command is deleted on return.
    void unhandledCommand (std::unique_ptr<juce::VtCommand> c) override
    {
        log.push_back ("fallback:" + c->getCommandID().toString().toStdString());
    }
};
} // namespace

TEST (CommandQueue, LastRegisteredIsOfferedFirstThenEarlierOnesThenTheFallback)
{
    std::vector<std::string> log;
    Queue q (log);
    Handler store ("store", log, { "undo" }), menu ("menu", log, { "showDeviceSelector" });
    q.addListener (&store);
    q.addListener (&menu);
    // Registering a listener again has no effect: the log below shows menu offered each command
    // once.
    q.addListener (&menu);

    q.postCommand (cmd ("showDeviceSelector"));
    q.postCommand (cmd ("undo"));
    q.postCommand (cmd ("resetPreset"));

    // One command per callback.
    q.dispatchPendingCommand();
    EXPECT_EQ (log, (std::vector<std::string> { "menu:showDeviceSelector" }));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (log, (std::vector<std::string> { "menu:showDeviceSelector", "menu:undo", "store:undo",
                                                "menu:resetPreset", "store:resetPreset", "fallback:resetPreset" }));
    EXPECT_EQ (CountedCommand::alive, 0);
}

TEST (CommandQueue, ACommandPostedWhileHandlingRunsInALaterCallback)
{
    std::vector<std::string> log;
    Queue q (log);
    Handler h ("h", log, { "a", "b" });
    // The size is 1 only while the first command is handled, so handling "b" does not post
    // another.
    h.onHandle = [&] { if (log.size() == 1) q.postCommand (cmd ("b")); };
    q.addListener (&h);

    q.postCommand (cmd ("a"));
    q.dispatchPendingCommand();
    EXPECT_EQ (log, (std::vector<std::string> { "h:a" }));
    EXPECT_EQ (q.getNumQueuedCommands(), 1);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (log, (std::vector<std::string> { "h:a", "h:b" }));

    q.removeListener (&h);
    q.postCommand (cmd ("a"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (log.back(), "fallback:a");
}

TEST (CommandQueue, DestroyingTheQueueDeletesQueuedCommandsUnhandled)
{
    std::vector<std::string> log;
    {
        Queue q (log);
        Handler h ("h", log, { "a" });
        q.addListener (&h);
        for (int i = 0; i < 3; ++i)
            q.postCommand (cmd ("a"));
        EXPECT_EQ (CountedCommand::alive, 3);
    }
    // Gives callbacks left over from the posts a chance to run after the queue is gone; none may
    // handle a command.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (CountedCommand::alive, 0);
    EXPECT_TRUE (log.empty());
}
