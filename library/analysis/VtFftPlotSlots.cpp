/*
 * Keeps one atomic slot per channel group, holding an installed plot and a pending one, and moves
 * ownership between threads by exchanging pointers. A handed plot waits as pending until refresh
 * swaps it in and passes the old one to the retired list. Flags in each slot say what work is due,
 * and one shared flag lets a pass with nothing to do return at once.
 */
#include "library/analysis/VtFftPlotSlots.h"
#include "library/analysis/VtDummyFilterSpectralPlot.h"

namespace juce
{

VtFftPlotSlots::~VtFftPlotSlots()
{
    for (auto& slot : slots)
    {
        retired.dispose (slot.pendingPlot.exchange (nullptr));
        retired.dispose (slot.plot.exchange (nullptr));
    }
}

void VtFftPlotSlots::prepare (double sampleRate, int fftSize, int numGroups, const ChannelsOf& channelsOf)
{
    // Zero groups always takes the path below, which empties every slot.
    if (numPlots.load() == numGroups && numGroups > 0)
    {
        for (int g = 0; g < numGroups; ++g)
        {
            auto& slot = slots[(size_t) g];
            slot.finaliseFlag.store (true);

            // A plot handed over but not yet installed stays pending (and is updated
            // when installed) instead of being stranded.
            const auto hasPending = slot.pendingPlot.load() != nullptr;
            slot.replaceFlag.store (hasPending);
            slot.updateFlag.store (hasPending);

            // The installed plot can be updated right here because no pass is running; only its
            // finalise is left to refresh.
            if (auto* plot = slot.plot.load())
                plot->update (sampleRate, fftSize, channelsOf (g));
        }

        refreshWanted.store (true);
        return;
    }

    refreshWanted.store (false);

    // Runs over all slots, not just those in use: going from 4 groups to 2 must also empty slots 2
    // and 3.
    for (int g = 0; g < maxGroups; ++g)
    {
        auto& slot = slots[(size_t) g];
        slot.replaceFlag.store (false);
        slot.finaliseFlag.store (false);
        slot.updateFlag.store (false);
        retired.dispose (slot.pendingPlot.exchange (nullptr));

        if (g < numGroups)
        {
            auto* flat = new VtDummyFilterSpectralPlot (g);
            retired.dispose (slot.plot.exchange (flat));
            flat->update (sampleRate, fftSize, channelsOf (g));
        }
        else
        {
            retired.dispose (slot.plot.exchange (nullptr));
        }
    }

    numPlots.store (numGroups);
}

void VtFftPlotSlots::hand (VtFilterSpectralPlot* plot, int group)
{
    if (! isPositiveAndBelow (group, numPlots.load()))
    {
        retired.dispose (plot);
        return;
    }

    if (plot != nullptr)
    {
        // Set before the exchange below publishes the pointer, so the thread that installs the
        // plot sees both fields.
        plot->owner = &owner;
        plot->group = group;
    }
    else
    {
        plot = new VtDummyFilterSpectralPlot();
    }

    auto& slot = slots[(size_t) group];

    // Whoever takes the previous pending plot out of the slot owns it: here it is
    // deleted, on the analysis thread it is installed.
    retired.dispose (slot.pendingPlot.exchange (plot, std::memory_order_acq_rel));

    // The slot's flags are raised before refreshWanted, which refresh clears before reading them.
    // A hand-over that lands during a pass is therefore picked up by that pass or the next, never
    // lost.
    slot.replaceFlag.store (true);
    slot.finaliseFlag.store (true);
    slot.updateFlag.store (true);
    refreshWanted.store (true);
}

VtFilterSpectralPlot* VtFftPlotSlots::getFirst() const
{
    if (numPlots.load() == 0)
        return nullptr;

    auto& slot = slots[0];

    if (auto* pending = slot.pendingPlot.load (std::memory_order_acquire))
        return pending;

    return slot.plot.load (std::memory_order_acquire);
}

// Lists installed plots only, so a pending one is missing until refresh has run, unlike in
// getFirst.
Array<VtFilterSpectralPlot*> VtFftPlotSlots::getAll() const
{
    Array<VtFilterSpectralPlot*> result;

    for (int g = 0; g < numPlots.load(); ++g)
        result.add (slots[(size_t) g].plot.load (std::memory_order_acquire));

    return result;
}

void VtFftPlotSlots::requestFinalise (int group) noexcept
{
    if (isPositiveAndBelow (group, maxGroups))
    {
        slots[(size_t) group].finaliseFlag.exchange (true);
        refreshWanted.exchange (true);
    }
}

void VtFftPlotSlots::requestUpdates() noexcept
{
    for (int g = 0; g < numPlots.load(); ++g)
        slots[(size_t) g].updateFlag.store (true);

    refreshWanted.store (true);
}

void VtFftPlotSlots::refresh (double sampleRate, int fftSize, const ChannelsOf& channelsOf)
{
    if (! refreshWanted.exchange (false))
        return;

    const auto numGroups = numPlots.load();

    for (int g = 0; g < numGroups; ++g)
    {
        auto& slot = slots[(size_t) g];

        // Installing comes first so that the update and finalise below reach the new plot. If
        // nothing is pending, the current plot stays.
        if (slot.replaceFlag.exchange (false))
            if (auto* incoming = slot.pendingPlot.exchange (nullptr, std::memory_order_acq_rel))
                retired.dispose (slot.plot.exchange (incoming, std::memory_order_acq_rel));

        auto* plot = slot.plot.load (std::memory_order_acquire);

        if (plot == nullptr)
            continue;

        if (slot.updateFlag.exchange (false))
            plot->update (sampleRate, fftSize, channelsOf (g));

        if (slot.finaliseFlag.exchange (false))
            plot->applyFinalise();
    }
}

} // namespace juce
