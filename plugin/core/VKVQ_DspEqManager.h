#pragma once

#include <JuceHeader.h>
#include <atomic>
#include "library/params/VtParamsManager.h"
#include "plugin/core/DigitalFilterBlock.h"

class KVQqParamsManager;

/** The signal path's digital filters driven by the store: maps HPF/LPF
    frequency, engage and slope onto the filter block, and while a band is
    auditioned re-tunes the two filters to isolate that band.

    The mappings run wherever the store notifies (the message thread, or the
    host's thread during a state restore); process() runs on the audio thread. */
class VKVQ_DspEqManager : public juce::VtParamsManager::AutomatableParamListener,
                          public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    /** Registers nothing yet: prepare() does, so that it can apply the values. */
    explicit VKVQ_DspEqManager (KVQqParamsManager& store);
    ~VKVQ_DspEqManager() override;

    /** Prepares the filters, then listens to the store and takes its current
        values. Repeating it only re-applies the values. */
    void prepare (double sampleRate, int channels, int blockSize);

    /** Audio thread: for each prepared channel, pending settings, high-pass, low-pass. */
    void process (juce::AudioBuffer<float>& buffer) noexcept    { filters.process (buffer); }

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    DigitalFilterBlock& getFilterBlock() noexcept               { return filters; }
    int getAuditionBand() const noexcept                        { return auditionBand.load(); }

    /** Width of the high boost's band in Hz for its frequency and curve (0..10). */
    static float highBoostBandwidth (float frequencyHz, float curve) noexcept;

    enum AuditionBand { auditionNone = 0, auditionHpf, auditionLpf, auditionLoBoost,
                        auditionLoCut, auditionHiBoost, auditionHiCut };

private:
    int hpfModeFromParameters() const;
    int lpfModeFromParameters() const;
    int slopeMode (int slopeIndex) const;
    float switchValue (int index, float value) const;
    void isolateHighBoost (float curve, float frequencyHz);
    void isolateLowBands (float loHz);

    KVQqParamsManager& store;
    DigitalFilterBlock filters;
    std::atomic<int> auditionBand { auditionNone };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKVQ_DspEqManager)
};
