#pragma once

#include <JuceHeader.h>

namespace juce
{

/** For a view's store listener that a host may call on its own thread.

    On the message thread the listener goes on as usual; on any other thread it
    touches nothing and returns, and the view's refresh (which re-reads the
    store) runs once on the message thread soon after, however many calls came
    in. Dropping the view cancels a refresh that has not run yet.
*/
class VtMessageThreadRefresh : private AsyncUpdater
{
public:
    explicit VtMessageThreadRefresh (std::function<void()> refreshFromStore) : refresh (std::move (refreshFromStore)) {}
    ~VtMessageThreadRefresh() override   { cancelPendingUpdate(); }

    /** True on the message thread; otherwise schedules the refresh and returns false. */
    bool onMessageThreadElseDefer()
    {
        if (MessageManager::existsAndIsCurrentThread())
            return true;

        triggerAsyncUpdate();
        return false;
    }

private:
    void handleAsyncUpdate() override    { refresh(); }

    std::function<void()> refresh;

    JUCE_DECLARE_NON_COPYABLE (VtMessageThreadRefresh)
};

} // namespace juce
