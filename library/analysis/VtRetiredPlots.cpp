#include "library/analysis/VtRetiredPlots.h"
#include "library/processor/VtMessageThread.h"

namespace juce
{
VtRetiredPlots::~VtRetiredPlots()
{
    cancelPendingUpdate();
    deleteWaiting();
}

void VtRetiredPlots::dispose (VtFilterSpectralPlot* plot)
{
    if (plot == nullptr)
        return;

    if (VtMessageThread::isCurrent())
    {
        delete plot;
        return;
    }

    auto* top = head.load (std::memory_order_relaxed);
    do
        plot->nextRetired = top;
    while (! head.compare_exchange_weak (top, plot, std::memory_order_release, std::memory_order_relaxed));

    triggerAsyncUpdate();
}

void VtRetiredPlots::deleteWaiting()
{
    // The whole list is taken at once, so pushes racing with this never lose a plot.
    auto* plot = head.exchange (nullptr, std::memory_order_acquire);
    while (plot != nullptr)
    {
        auto* next = plot->nextRetired;
        delete plot;
        plot = next;
    }
}
} // namespace juce
