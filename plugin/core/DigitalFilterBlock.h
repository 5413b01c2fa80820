#pragma once

#include <JuceHeader.h>
#include <atomic>
#include "plugin/core/SmoothedBuffer.h"

/** The plug-in's own high-pass and low-pass filters for up to two channels,
    each off, 12 dB/oct (one state-variable stage) or 24 dB/oct (two stages).

    Settings are written on the message thread into atomics with changed flags;
    the audio thread takes them at the start of each block in update(). A new
    cutoff glides exponentially over 20 ms, and a change of mode crossfades the
    dry, one-stage and two-stage outputs over the same time. Between changes a
    section runs its stages with fixed coefficients. */
class DigitalFilterBlock
{
public:
    static constexpr int maxChannels = 2;

    enum Mode { off = 0, oneStage = 1, twoStages = 2 };

    /** The two filters; also the index of their settings. */
    enum SectionId { highPass = 0, lowPass = 1 };

    /** What a section runs for a channel: its fixed-coefficient forms, or the
        per-sample glide while a ramp is moving. */
    enum class Form { bypass, oneStage, twoStages, ramp };

    DigitalFilterBlock();

    /** Not on the audio thread. Keeps the targets and settles every ramp. */
    void prepare (double sampleRate, int channels, int blockSize);

    /** Prepared channels (0 before the first prepare). */
    int getNumChannels() const noexcept     { return numChannels.load(); }

    // Message thread. Each stores into every prepared channel; markChanged()
    // then tells the audio thread to look.
    void setHpfCutoff (double hz) noexcept  { setCutoff (highPass, hz); }
    void setLpfCutoff (double hz) noexcept  { setCutoff (lowPass, hz); }
    void setHpfMode (int mode) noexcept     { setMode (highPass, mode); }
    void setLpfMode (int mode) noexcept     { setMode (lowPass, mode); }
    void markChanged() noexcept;

    // Audio thread.
    void update (int channel) noexcept;
    void processHighPass (juce::AudioBuffer<float>& buffer, int channel) noexcept  { processSection (highPass, buffer, channel); }
    void processLowPass (juce::AudioBuffer<float>& buffer, int channel) noexcept   { processSection (lowPass, buffer, channel); }

    /** For each prepared channel of the buffer: update, high-pass, low-pass. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Read-only views for diagnostics and tests (not while the audio thread runs).
    Form getForm (SectionId, int channel) const noexcept;
    const SmoothedBuffer& getCutoffRamp (SectionId, int channel) const noexcept;
    double getTargetCutoff (SectionId, int channel) const noexcept;
    int getTargetMode (SectionId, int channel) const noexcept;
    double getSampleRate() const noexcept   { return sampleRate; }

    /** Stages become unstable at and above half the sample rate. */
    static double limitCutoff (double hz, double sampleRate) noexcept;

private:
    using Stage = juce::dsp::StateVariableTPTFilter<double>;

    struct Slot
    {
        std::atomic<double> targetCutoff { 0.0 };
        std::atomic<int> mode { off };
        std::atomic<bool> cutoffChanged { false };
        std::atomic<bool> modeChanged { false };

        // Audio thread from here on.
        bool rampActive = false;
        Form form = Form::bypass;
        double stageCutoff = -1.0;
        SmoothedBuffer cutoff, oneWeight, twoWeight;
        Stage stage1, stage2;
    };

    struct Section
    {
        Slot slots[maxChannels];
    };

    void setCutoff (SectionId, double hz) noexcept;
    void setMode (SectionId, int mode) noexcept;
    void setStageCutoff (Slot&, double hz) noexcept;
    void buildSteady (Slot&) noexcept;
    void processSection (SectionId, juce::AudioBuffer<float>&, int channel) noexcept;
    void processRamp (Slot&, float* data, int numSamples) noexcept;

    Section sections[2];
    std::atomic<bool> changed[maxChannels] { { false }, { false } };
    std::atomic<int> numChannels { 0 };
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalFilterBlock)
};
