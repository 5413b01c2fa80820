/*
 * Spreads incoming hops over several staggered windows and returns the one that has just become
 * full. prepare sets the stagger, which writeHop preserves by moving all positions on together.
 * prepare must have created at least one window before writeHop runs.
 */
#include "library/analysis/VtMeterWindowSet.h"

namespace juce
{

void VtMeterWindowSet::prepare (int channels, int length, int hop)
{
    jassert (hop > 0 && length % hop == 0);
    numChannels = channels;
    windowLength = length;
    hopSize = hop;

    const auto count = (size_t) (length / hop);
    windows.resize (count);
    windowPositions.resize (count);

    for (size_t j = 0; j < count; ++j)
    {
        windows[j].setSize (channels, length, false, false, true);
        windows[j].clear();
        // Length 1024 and hop 256 give starts 0, 256, 512 and 768. The first hop completes the
        // last window, the next hop the one before it.
        windowPositions[j] = (int) j * hop;
    }
}

const AudioBuffer<float>& VtMeterWindowSet::writeHop (const AudioBuffer<float>& storage, bool storageSilent,
                                                      const VtFifoRegions& hop) noexcept
{
    size_t completed = 0;

    for (size_t j = 0; j < windows.size(); ++j)
    {
        VtFifoCopy::readRegions (windows[j], windowPositions[j], storage, storageSilent, numChannels, hop);
        windowPositions[j] = (windowPositions[j] + hopSize) % windowLength;

        if (windowPositions[j] == 0)
            completed = j;
    }

    // The next hop overwrites this window from its start, so the caller must finish with it or
    // copy it first.
    return windows[completed];
}

void VtMeterWindowSet::copyWindow (AudioBuffer<float>& dest, const AudioBuffer<float>& window) noexcept
{
    // Clearing first leaves zeros in channels and samples that the window does not cover.
    if (! dest.hasBeenCleared())
        dest.clear();

    if (window.hasBeenCleared())
        return;

    for (int ch = 0; ch < jmin (dest.getNumChannels(), window.getNumChannels()); ++ch)
        dest.copyFrom (ch, 0, window.getReadPointer (ch), window.getNumSamples());
}

} // namespace juce
