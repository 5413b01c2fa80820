#pragma once

#include <JuceHeader.h>

#include <vector>

namespace juce
{

class VtFftProcessor;

/** A correction curve in dB per spectrum bin, added to one channel group of the
    analysis engine before its spectrum becomes pixel rows.

    The engine owns an attached plot and calls computeResponse, update and
    finaliseCurves on its analysis thread only; requestRecompute is for the
    message thread and only raises the engine's flags.
*/
class VtFilterSpectralPlot
{
public:
    explicit VtFilterSpectralPlot (int isFlatPlot = 0);
    virtual ~VtFilterSpectralPlot();

    /** Fills the curves from the plot's current settings. */
    virtual void finaliseCurves (std::vector<MemoryBlock>& curvesToFill, std::vector<MemoryBlock>& extraData);

    /** Sizes the blocks for a new sample rate, FFT size or channel count; returns the
        number of valid values per curve (0: no curve). */
    virtual int computeResponse (double sampleRate, int fftSize,
                                 std::vector<MemoryBlock>& curvesToSize, std::vector<MemoryBlock>& extraData);

    /** Resizes the per-channel blocks, recomputes the response and, when attached,
        asks the engine to finalise the curves on its next pass. */
    virtual void update (double sampleRate, int fftSize, int numChannels);

    /** Asks the engine to call finaliseCurves again (settings changed). */
    void requestRecompute();

    /** spectrum[i] += curve[i] for the valid entries that exist, at most maxEntries. */
    void addCurveTo (float* spectrum, int channel, int maxEntries) const noexcept;

    /** A channel's curve, getNumValidValues (channel) entries; nullptr when it has none. */
    const float* getCurve (int channel) const noexcept;

    void applyFinalise();

    /** Number of valid curve values that can be read for a channel. */
    int getNumValidValues (int channel) const noexcept;

    const int isFlat;
    VtFftProcessor* owner = nullptr;
    std::vector<MemoryBlock> curves;
    std::vector<MemoryBlock> extra;
    int count = 0;
    int group = -1;
    /** Link of the engine's list of plots waiting to be deleted on the message thread. */
    VtFilterSpectralPlot* nextRetired = nullptr;

private:
    void raiseEngineFlags();

    JUCE_DECLARE_NON_COPYABLE (VtFilterSpectralPlot)
};

} // namespace juce
