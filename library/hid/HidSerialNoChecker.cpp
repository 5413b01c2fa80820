/*
 * Works through a queue of devices by their own callbacks: a matching report requests the close,
 * and the disconnect notice drops the front entry and starts the next.
 */
#include "library/hid/HidSerialNoChecker.h"

namespace juce
{

HidSerialNoChecker::~HidSerialNoChecker()
{
    // The device being visited must not call a destroyed listener.
    if (auto first = queue.getFirst())
        first->removeListener (this);

    queue.clear();
}

void HidSerialNoChecker::startNext()
{
    while (auto first = queue.getFirst())
    {
        // first is declared before the lock, so the lock is released before that reference to the
        // device goes.
        const ScopedLock sl (first->getLock());

        if (first->isRemoved())
        {
            queue.remove (0);
            continue;
        }

        first->addListener (this);
        first->requestOpen();
        return;
    }
}

void HidSerialNoChecker::reportReceived (const uint8* payload, int length, uint8**, int*)
{
    if (length < 1 || payload == nullptr)
        return;

    if (auto first = queue.getFirst())
        if ((payload[0] & 0x0f) == 0)
            first->requestClose();
}

void HidSerialNoChecker::connectionStateChanged (bool connected)
{
    if (connected)
        return;

    if (auto first = queue.getFirst())
    {
        // Unregister while the device is still first in the queue; startNext() then adds this
        // listener to the next one.
        first->removeListener (this);
        queue.remove (0);
        startNext();
    }
}

} // namespace juce
