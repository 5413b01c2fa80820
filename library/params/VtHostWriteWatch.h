#pragma once

#include <JuceHeader.h>
#include <functional>

namespace juce
{

/** Asks the message thread to tell a store's host writes, only when it has some.

    A host write made on the audio thread can only raise a flag: nothing there
    may post a message. A message-thread timer polling that flag would wake the
    message thread a hundred times a second for every instance, whether or not
    anything changed; in a host that runs the plug-in's messages on its own GUI
    thread, that is the host's GUI thread, editor open or not. One thread of the
    process looks at every watched store instead, and posts a message only for a
    store that has something to tell: an idle session costs the host nothing.

    A Watch is made and destroyed on the message thread. Its check runs on the
    watching thread and must only read atomics; its delivery runs on the message
    thread. Once the destructor has returned, neither is called again. The lock
    here is taken by the message thread and the watching thread only, never by an
    audio thread.
*/
class VtHostWriteWatch
{
public:
    static constexpr int intervalMs = 10;

    class Watch : private AsyncUpdater
    {
    public:
        /** hasSomethingToTell: any thread, no lock. deliver: the message thread. */
        Watch (std::function<bool()> hasSomethingToTell, std::function<void()> deliver);
        ~Watch() override;

    private:
        friend class VtHostWriteWatch;
        void handleAsyncUpdate() override;
        void look();

        std::function<bool()> check;
        std::function<void()> delivery;
        SharedResourcePointer<VtHostWriteWatch> watcher;

        JUCE_DECLARE_NON_COPYABLE (Watch)
    };

    VtHostWriteWatch();
    ~VtHostWriteWatch();

    /** One look at every watched store, as the watching thread takes one every
        intervalMs: lets a test step the watch without waiting for it. */
    static void lookNow();

private:
    struct Looker;
    void lookAtAll();

    CriticalSection lock;
    Array<Watch*> watches;
    std::unique_ptr<Looker> looker;

    JUCE_DECLARE_NON_COPYABLE (VtHostWriteWatch)
};

} // namespace juce
