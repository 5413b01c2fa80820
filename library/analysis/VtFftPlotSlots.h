#pragma once

#include "library/analysis/VtFilterSpectralPlot.h"
#include "library/analysis/VtRetiredPlots.h"

#include <array>
#include <atomic>
#include <functional>

namespace juce
{

class VtFftProcessor;

/** The filter plots of the analysis engine's channel groups, one slot each.

    The message thread hands a plot over as pending; the analysis thread installs
    it, updates it for the applied size and re-runs its finaliseCurves when asked,
    all on its next pass (refresh). Whoever takes a plot out of a slot owns it;
    replaced and dropped plots are deleted on the message thread (VtRetiredPlots).
*/
class VtFftPlotSlots
{
public:
    static constexpr int maxGroups = 16;

    /** Channels of a group, for a plot's update. */
    using ChannelsOf = std::function<int (int group)>;

    explicit VtFftPlotSlots (VtFftProcessor& ownerOfPlots) : owner (ownerOfPlots) {}
    ~VtFftPlotSlots();

    /** On prepare (no analysis running): keeps each group's plot when the group
        count is unchanged, otherwise gives every group a flat plot. */
    void prepare (double sampleRate, int fftSize, int numGroups, const ChannelsOf&);

    /** Message thread: hands a plot to a group (nullptr: a flat plot). A group
        without a slot deletes it. */
    void hand (VtFilterSpectralPlot* plot, int group);

    /** Group 0's pending plot if any, else its current one; nullptr without groups. */
    VtFilterSpectralPlot* getFirst() const;
    Array<VtFilterSpectralPlot*> getAll() const;

    /** Any thread: re-run the group's finaliseCurves on the next pass. */
    void requestFinalise (int group) noexcept;

    /** Every plot is updated for a new size on the next pass. */
    void requestUpdates() noexcept;

    /** Analysis thread, before a pass: installs, updates and finalises what was asked. */
    void refresh (double sampleRate, int fftSize, const ChannelsOf&);

    /** The installed plot of a group, for the analysis thread. */
    const VtFilterSpectralPlot* get (int group) const noexcept
    {
        return isPositiveAndBelow (group, maxGroups) ? slots[(size_t) group].plot.load (std::memory_order_acquire) : nullptr;
    }

    int size() const noexcept { return numPlots.load(); }

private:
    struct Slot
    {
        std::atomic<VtFilterSpectralPlot*> plot { nullptr };
        std::atomic<VtFilterSpectralPlot*> pendingPlot { nullptr };
        std::atomic<bool> replaceFlag { false };
        std::atomic<bool> finaliseFlag { false };
        std::atomic<bool> updateFlag { false };
    };

    VtFftProcessor& owner;
    std::array<Slot, maxGroups> slots;
    std::atomic<int> numPlots { 0 };
    std::atomic<bool> refreshWanted { false };
    VtRetiredPlots retired;

    JUCE_DECLARE_NON_COPYABLE (VtFftPlotSlots)
};

} // namespace juce
