/*
 * Runs a stored callback at once on the message thread, or through AsyncUpdater's one pending
 * message from elsewhere.
 */
#include "library/widgets/VtViewRefresh.h"
#include "library/processor/VtMessageThread.h"

namespace juce
{

VtViewRefresh::VtViewRefresh (std::function<void()> refreshFunction)
    : refresh (std::move (refreshFunction))
{
}

VtViewRefresh::~VtViewRefresh()
{
    // Drops a waiting update, which must not reach a deleted object.
    cancelPendingUpdate();
}

bool VtViewRefresh::isOnMessageThread()
{
    return VtMessageThread::isCurrent();
}

void VtViewRefresh::refreshNowOrLater()
{
    if (isOnMessageThread())
    {
        cancelPendingUpdate(); // this refresh reads everything a pending one would
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void VtViewRefresh::handleAsyncUpdate()
{
    if (refresh)
        refresh();
}

} // namespace juce
