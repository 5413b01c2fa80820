/*
 * One background thread asks each registered watch whether it has news and posts an async update
 * if so; the message thread then runs the delivery. Adding, removing and looking share one lock,
 * so a watch cannot vanish mid-look.
 */
#include "library/params/VtHostWriteWatch.h"

namespace juce
{

struct VtHostWriteWatch::Looker : Thread
{
    explicit Looker (VtHostWriteWatch& w) : Thread ("VtHostWriteWatch"), watch (w) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            watch.lookAtAll();
            wait (intervalMs);
        }
    }

    VtHostWriteWatch& watch;
};

VtHostWriteWatch::VtHostWriteWatch() : looker (std::make_unique<Looker> (*this))
{
    looker->startThread();
}

VtHostWriteWatch::~VtHostWriteWatch()
{
    // notify() ends the wait at once: the message thread waits for one look at most.
    looker->signalThreadShouldExit();
    looker->notify();
    // No timeout: the thread uses the lock and the list, which must outlive it.
    looker->stopThread (-1);
}

void VtHostWriteWatch::lookAtAll()
{
    const ScopedLock sl (lock);

    for (auto* w : watches)
        w->look();
}

void VtHostWriteWatch::lookNow()
{
    SharedResourcePointer<VtHostWriteWatch> watcher;
    watcher->lookAtAll();
}

//==============================================================================
VtHostWriteWatch::Watch::Watch (std::function<bool()> hasSomethingToTell, std::function<void()> deliver)
    : check (std::move (hasSomethingToTell)), delivery (std::move (deliver))
{
    const ScopedLock sl (watcher->lock);
    watcher->watches.add (this);
}

VtHostWriteWatch::Watch::~Watch()
{
    {
        // Past this the watching thread neither checks nor triggers this watch.
        const ScopedLock sl (watcher->lock);
        watcher->watches.removeFirstMatchingValue (this);
    }

    // An earlier look may have posted an update already; cancelled after the removal, it cannot be
    // followed by another.
    cancelPendingUpdate();
}

void VtHostWriteWatch::Watch::look()
{
    // Triggers that pile up before the message thread runs merge into one delivery.
    if (check())
        triggerAsyncUpdate();
}

void VtHostWriteWatch::Watch::handleAsyncUpdate()
{
    delivery();
}

} // namespace juce
