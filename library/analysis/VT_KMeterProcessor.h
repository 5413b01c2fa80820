#pragma once

#include "library/analysis/VT_DspProcessor.h"
#include "library/analysis/KWeightingFilter.h"
#include "library/analysis/VtMeterHistory.h"

#include <vector>

namespace juce
{

/** The newest 600 ms of the signal, plain in outputBuffer and K-weighted in
    the K output. The K-weighting runs on the audio thread as the FIFO is
    written, so its state runs on in sample order. */
class VT_KMeterProcessor : public VT_DspProcessor
{
public:
    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void push (const AudioBuffer<float>& block) noexcept override;
    bool process() noexcept override;

    /** Set before prepare; on by default. */
    void setKWeightingEnabled (bool shouldBeEnabled) noexcept { kWeightingEnabled = shouldBeEnabled; }
    bool isKWeightingEnabled() const noexcept { return kWeightingEnabled; }

    const AudioBuffer<float>& getKOutputBuffer() const noexcept { return *kResult; }
    int getWindowLength() const noexcept { return windowLength; }
    /** How many hops one result spans. */
    int getNumWindows() const noexcept { return hopSize > 0 ? windowLength / hopSize : 0; }

private:
    AbstractFifo fifo { 1 };
    int windowLength = 0;
    AudioBuffer<float> kOutputBuffer;
    bool kWeightingEnabled = true;
    AudioBuffer<float> kFifoBuffer;
    std::atomic<bool> kFifoSilent { true };
    VtMeterHistory kHistory, rawHistory;
    const AudioBuffer<float>* kResult = &kOutputBuffer;
    std::vector<KWeightingFilter> kFilters;
    std::vector<float*> regionPointers;

    void writeWeighted (const AudioBuffer<float>& block, const VtFifoRegions& regions) noexcept;
};

} // namespace juce
