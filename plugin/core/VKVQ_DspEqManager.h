#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <array>
#include "library/params/VtParamsManager.h"
#include "plugin/core/AutomatableParamIndex.h"
#include "plugin/core/DigitalFilterBlock.h"

namespace juce
{
class VtDawParameter;
}

class KVQqParamsManager;

/** The signal path's digital filters driven by the parameters: maps HPF/LPF
    frequency, engage and slope onto the filter block, and while a band is
    auditioned re-tunes the two filters to isolate that band.

    The mapping runs on the audio thread at the start of each block, from the
    host parameters' latest values (a host write counts in the very next block,
    before the store has heard of it) and the audition band the store last
    set. One thread decides every filter setting, so no two writers can leave
    the filters half in one mapping and half in another. */
class VKVQ_DspEqManager : public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    /** Message thread: listens to the audition band from here on. */
    explicit VKVQ_DspEqManager (KVQqParamsManager& store);
    ~VKVQ_DspEqManager() override;

    /** Not while process() runs, on any thread: prepares the filters and
        applies the current values. Repeating it only re-applies them. */
    void prepare (double sampleRate, int channels, int blockSize);

    /** Audio thread: takes changed values and band into the filter settings,
        then for each prepared channel runs high-pass and low-pass. */
    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        update();
        filters.process (buffer);
    }

    /** Audio thread (or while no audio runs): the settings part of process(). */
    void update() noexcept;

    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    DigitalFilterBlock& getFilterBlock() noexcept { return filters; }
    int getAuditionBand() const noexcept { return auditionBand.load(); }

    /** Width of the high boost's band in Hz for its frequency and curve (0..10). */
    static float highBoostBandwidth (float frequencyHz, float curve) noexcept;

    enum AuditionBand
    {
        auditionNone = 0,
        auditionHpf,
        auditionLpf,
        auditionLoBoost,
        auditionLoCut,
        auditionHiBoost,
        auditionHiCut
    };

private:
    int hpfModeFromParameters() const noexcept;
    int lpfModeFromParameters() const noexcept;
    int slopeMode (int slopeIndex) const noexcept;
    float switchValue (int index) const noexcept;

    // One function per auditioned band, for an audition that starts and for a
    // change of the band's own values while it runs.
    enum class AuditionMoment
    {
        start,
        change
    };
    void auditionHighPass (AuditionMoment) noexcept;
    void auditionLowPass (AuditionMoment) noexcept;
    void auditionLowBands() noexcept;
    void auditionHighBoost() noexcept;
    void auditionHighCut (AuditionMoment) noexcept;
    bool applyAudition (int band, AuditionMoment) noexcept;
    static bool isHeardInAudition (int index, int band) noexcept;

    bool applyBand (int band) noexcept;
    bool applyChange (int index, int band) noexcept;

    KVQqParamsManager& store;
    DigitalFilterBlock filters;
    std::atomic<int> auditionBand { auditionNone };

    // Read-only after construction.
    std::array<juce::VtDawParameter*, NUM_AUTOMATABLE_PARAMS> hostParameters {};
    std::array<int, NUM_AUTOMATABLE_PARAMS> numChoices {};

    // The audio thread's copy of what it applied last.
    std::array<float, NUM_AUTOMATABLE_PARAMS> current {};
    static constexpr int noBandApplied = std::numeric_limits<int>::min();
    int appliedBand = noBandApplied;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKVQ_DspEqManager)
};
