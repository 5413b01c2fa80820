#pragma once

#include "library/analysis/VtFilterSpectralPlot.h"

#include <atomic>

namespace juce
{
/** Deletes the engine's replaced and dropped filter plots on the message thread.
    A plot may listen to a parameter store, whose listener lists only the message
    thread walks, so a plot retired on the analysis thread (or wherever the engine
    is prepared) waits here, in a lock-free list, until the message thread runs.
    On the message thread a plot is deleted at once. */
class VtRetiredPlots : private AsyncUpdater
{
public:
    VtRetiredPlots() = default;
    ~VtRetiredPlots() override;

    /** Takes ownership of the plot (nullptr is ignored). */
    void dispose (VtFilterSpectralPlot* plot);

    /** Deletes every plot waiting, on whatever thread calls it. */
    void deleteWaiting();

    bool hasWaiting() const noexcept { return head.load() != nullptr; }

private:
    void handleAsyncUpdate() override { deleteWaiting(); }

    std::atomic<VtFilterSpectralPlot*> head { nullptr };

    JUCE_DECLARE_NON_COPYABLE (VtRetiredPlots)
};
} // namespace juce
