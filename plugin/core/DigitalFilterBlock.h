#pragma once

#include <JuceHeader.h>
#include <atomic>
#include "plugin/core/SmoothedBuffer.h"

/** The plug-in's own high-pass and low-pass filters for up to two channels,
    each off, 12 dB/oct (one state-variable stage) or 24 dB/oct (two stages).

    Settings are written on the message thread into atomics with changed flags;
    the audio thread takes them at the start of each block in update(). A new
    cutoff glides exponentially over 20 ms. Switching a filter on or off fades
    its output in or out against the dry signal over the same time; a change of
    slope while it is on crossfades the one-stage and two-stage outputs with
    weights that always sum to one, so the dry signal never leaks through. When
    one filter opens (switched off, or its cutoff moving away from what it keeps)
    while the other closes, as an audition does, the opening one waits until the
    closing one is done: the chain then only ever mixes filtered outputs, never
    adds the dry signal to them. A filter that is fully off follows a new cutoff
    at once, untouched by it.
    Between changes a section runs its stages with fixed coefficients; at the end
    of every block a stage whose state is no longer finite starts again from
    silence, so one bad sample cannot silence the filter for good. */
class DigitalFilterBlock
{
public:
    static constexpr int maxChannels = 2;

    enum Mode
    {
        off = 0,
        oneStage = 1,
        twoStages = 2
    };

    /** The two filters; also the index of their settings. */
    enum SectionId
    {
        highPass = 0,
        lowPass = 1
    };

    /** What a section runs for a channel: its fixed-coefficient forms, or the
        per-sample glide while a ramp is moving. */
    enum class Form
    {
        bypass,
        oneStage,
        twoStages,
        ramp
    };

    DigitalFilterBlock();

    /** Not on the audio thread. Keeps the targets and settles every ramp. */
    void prepare (double sampleRate, int channels, int blockSize);

    /** Prepared channels (0 before the first prepare). */
    int getNumChannels() const noexcept { return numChannels.load(); }

    // Message thread. Each stores into every prepared channel; markChanged()
    // then tells the audio thread to look.
    void setHpfCutoff (double hz) noexcept { setCutoff (highPass, hz); }
    void setLpfCutoff (double hz) noexcept { setCutoff (lowPass, hz); }
    void setHpfMode (int mode) noexcept { setMode (highPass, mode); }
    void setLpfMode (int mode) noexcept { setMode (lowPass, mode); }
    void markChanged() noexcept;

    /** Audio thread. For each prepared channel of the buffer: take the settings
        handed over since the last block, then high-pass, then low-pass. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Read-only views for diagnostics and tests (not while the audio thread runs).
    Form getForm (SectionId, int channel) const noexcept;
    const SmoothedBuffer& getCutoffRamp (SectionId, int channel) const noexcept;
    double getTargetCutoff (SectionId, int channel) const noexcept;
    int getTargetMode (SectionId, int channel) const noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

    /** Stages become unstable at and above half the sample rate. */
    static double limitCutoff (double hz, double sampleRate) noexcept;

private:
    /** One state-variable TPT stage with Butterworth resonance: the arithmetic
        of juce::dsp::StateVariableTPTFilter<double>, step for step, kept inline
        and with its state in reach so the block can check it. */
    struct Stage
    {
        double g = 0.0, R2 = 0.0, h = 0.0, s1 = 0.0, s2 = 0.0;

        void setCutoff (double hz, double sampleRate) noexcept;
        void reset() noexcept { s1 = s2 = 0.0; }

        /** Snaps tiny states to zero; a state that is not finite is reset. */
        void endBlock() noexcept;

        template <bool highPass>
        double process (double x) noexcept
        {
            const double yHP = h * (x - s1 * (g + R2) - s2);
            const double yBP = yHP * g + s1;
            s1 = yHP * g + yBP;
            const double yLP = yBP * g + s2;
            s2 = yBP * g + yLP;
            return highPass ? yHP : yLP;
        }
    };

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

        // wet: how much of the filtered signal is heard (multiplicative, 0 when
        // off); twoShare: the two-stage output's part of it (linear, 0 or 1).
        SmoothedBuffer cutoff, wet, twoShare;
        Stage stage1, stage2;
        int heldSamples = 0; // the ramps start after this many samples

        /** Off, and the fade-out is over: nothing the stages do is heard. */
        bool isSilent() const noexcept { return wet.isSettled() && wet.getCurrent() == 0.0; }
    };

    struct Section
    {
        Slot slots[maxChannels];
    };

    void setCutoff (SectionId, double hz) noexcept;
    void setMode (SectionId, int mode) noexcept;
    // A channel's stages that run with fixed coefficients, high-pass ones first.
    struct Lane
    {
        float* data;
        Stage* stages[4];
    };

    static Lane laneOf (float* data, Slot& high, int highStages, Slot& low, int lowStages) noexcept;

    /** What a section's pending change does to what it lets through. */
    enum class Move
    {
        none,
        opens, ///< a fade-out, or a cutoff moving away from what the filter keeps
        closes
    };
    static Move moveOf (const Slot&, bool highPass) noexcept;

    void update (int channel) noexcept;
    void setStageCutoff (Slot&, double hz) noexcept;
    void buildSteady (Slot&) noexcept;

    template <bool highPass>
    void processSection (Slot&, float* data, int numSamples) noexcept;

    template <bool highPass>
    void processRamp (Slot&, float* data, int numSamples) noexcept;

    static void runSteady (int highStages, int lowStages, const Lane*, int numLanes, int numSamples) noexcept;

    template <int highStages, int lowStages, int numLanes>
    static void runSteady (const Lane*, int numSamples) noexcept;

    Section sections[2];
    std::atomic<bool> changed[maxChannels] { { false }, { false } };
    std::atomic<int> numChannels { 0 };
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalFilterBlock)
};
