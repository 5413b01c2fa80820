#pragma once

#include <JuceHeader.h>
#include <functional>

namespace juce
{

/** Runs a view's refresh on the message thread.

    Store listeners of a view can be called on another thread (a host restoring
    state does that). Such a call must not touch a component: it asks for a
    refresh instead, which runs later on the message thread and re-reads the
    store, so several off-thread changes end in one refresh of the latest
    values. On the message thread the refresh runs at once.
*/
class VtViewRefresh : private AsyncUpdater
{
public:
    explicit VtViewRefresh (std::function<void()> refreshFunction);
    ~VtViewRefresh() override;

    /** True when the caller may touch components now. */
    static bool isOnMessageThread();

    /** Runs the refresh now on the message thread, else once later on it. */
    void refreshNowOrLater();
    /** For a listener handed one change: applies it now on the message
        thread; elsewhere asks for a refresh, which re-reads everything. */
    template <typename ApplyChange>
    void applyNowOrRefreshLater (ApplyChange&& apply)
    {
        if (isOnMessageThread())
            apply();
        else
            refreshLater();
    }

    /** For a listener that goes on itself: true on the message thread;
        elsewhere asks for a refresh and returns false. */
    bool onMessageThreadElseDefer()
    {
        if (isOnMessageThread())
            return true;

        refreshLater();
        return false;
    }

    /** Only asks for a later refresh (from any thread). */
    void refreshLater() { triggerAsyncUpdate(); }
    /** Runs a refresh that is waiting, now (message thread). */
    void runPendingRefresh() { handleUpdateNowIfNeeded(); }
    bool isRefreshPending() const { return isUpdatePending(); }

private:
    void handleAsyncUpdate() override;

    std::function<void()> refresh;

    JUCE_DECLARE_NON_COPYABLE (VtViewRefresh)
};

} // namespace juce
