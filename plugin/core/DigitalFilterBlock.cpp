#include "plugin/core/DigitalFilterBlock.h"

namespace
{
    constexpr double resonance = 0.70710678118654752440; // 1/sqrt(2): Butterworth stages
    constexpr double rampSeconds = 0.02;
    constexpr double highestCutoffRatio = 0.49;

    using Stage = juce::dsp::StateVariableTPTFilter<double>;

    // One pass over the block with every running stage of both channels fed
    // sample by sample, so the stages' recursions overlap. Each stage's output
    // is rounded to float, as if every stage had run over the buffer in turn.
    struct Lane
    {
        float* data;
        Stage *h1, *h2, *l1, *l2;
    };

    template <int highStages, int lowStages>
    inline float runStages (float x, const Lane& l) noexcept
    {
        if constexpr (highStages >= 1)  x = (float) l.h1->processSample (0, x);
        if constexpr (highStages >= 2)  x = (float) l.h2->processSample (0, x);
        if constexpr (lowStages >= 1)   x = (float) l.l1->processSample (0, x);
        if constexpr (lowStages >= 2)   x = (float) l.l2->processSample (0, x);
        return x;
    }

    template <int highStages, int lowStages>
    void runSteady (const Lane* lanes, int numLanes, int numSamples) noexcept
    {
        if (numLanes == 2)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                lanes[0].data[i] = runStages<highStages, lowStages> (lanes[0].data[i], lanes[0]);
                lanes[1].data[i] = runStages<highStages, lowStages> (lanes[1].data[i], lanes[1]);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                lanes[0].data[i] = runStages<highStages, lowStages> (lanes[0].data[i], lanes[0]);
        }

        for (int k = 0; k < numLanes; ++k)
        {
            if constexpr (highStages >= 1)  lanes[k].h1->snapToZero();
            if constexpr (highStages >= 2)  lanes[k].h2->snapToZero();
            if constexpr (lowStages >= 1)   lanes[k].l1->snapToZero();
            if constexpr (lowStages >= 2)   lanes[k].l2->snapToZero();
        }
    }

    template <int highStages>
    void runSteadyForLow (int lowStages, const Lane* lanes, int numLanes, int n) noexcept
    {
        switch (lowStages)
        {
            case 0:  runSteady<highStages, 0> (lanes, numLanes, n); break;
            case 1:  runSteady<highStages, 1> (lanes, numLanes, n); break;
            default: runSteady<highStages, 2> (lanes, numLanes, n); break;
        }
    }

    void runSteady (int highStages, int lowStages, const Lane* lanes, int numLanes, int n) noexcept
    {
        switch (highStages)
        {
            case 0:  runSteadyForLow<0> (lowStages, lanes, numLanes, n); break;
            case 1:  runSteadyForLow<1> (lowStages, lanes, numLanes, n); break;
            default: runSteadyForLow<2> (lowStages, lanes, numLanes, n); break;
        }
    }

    int stagesOf (DigitalFilterBlock::Form f) noexcept
    {
        return f == DigitalFilterBlock::Form::oneStage ? 1 : (f == DigitalFilterBlock::Form::twoStages ? 2 : 0);
    }
}

DigitalFilterBlock::DigitalFilterBlock()
{
    for (int c = 0; c < maxChannels; ++c)
    {
        sections[highPass].slots[c].targetCutoff = 10.0;
        sections[lowPass].slots[c].targetCutoff = 22000.0;
    }
}

double DigitalFilterBlock::limitCutoff (double hz, double rate) noexcept
{
    const auto highest = rate * highestCutoffRatio;

    // Written so that a NaN lands on a bound instead of reaching the tangent.
    if (! (hz < highest))
        return highest;

    return hz > SmoothedBuffer::minimumMultiplicative ? hz : SmoothedBuffer::minimumMultiplicative;
}

void DigitalFilterBlock::prepare (double newSampleRate, int channels, int blockSize)
{
    const int count = juce::jmin (channels, maxChannels);

    if (count < 1 || ! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    sampleRate = newSampleRate;
    const int rampLength = (int) (sampleRate * rampSeconds);
    const juce::dsp::ProcessSpec stageSetup { sampleRate, (juce::uint32) juce::jmax (1, blockSize), 1 };

    for (int s = 0; s < 2; ++s)
    {
        const auto type = s == highPass ? juce::dsp::StateVariableTPTFilterType::highpass
                                        : juce::dsp::StateVariableTPTFilterType::lowpass;

        for (int c = 0; c < count; ++c)
        {
            auto& slot = sections[s].slots[c];

            for (auto* stage : { &slot.stage1, &slot.stage2 })
            {
                stage->setType (type);
                stage->prepare (stageSetup);
                stage->setResonance (resonance);
            }

            slot.stageCutoff = -1.0;
            setStageCutoff (slot, slot.targetCutoff.load());

            for (auto* ramp : { &slot.cutoff, &slot.oneWeight, &slot.twoWeight })
                ramp->prepare (rampLength);

            buildSteady (slot);
        }
    }

    numChannels = count;
}

void DigitalFilterBlock::setCutoff (SectionId s, double hz) noexcept
{
    for (int c = 0, n = numChannels.load(); c < n; ++c)
    {
        auto& slot = sections[s].slots[c];
        slot.targetCutoff = hz;
        slot.cutoffChanged = true;
    }
}

void DigitalFilterBlock::setMode (SectionId s, int mode) noexcept
{
    for (int c = 0, n = numChannels.load(); c < n; ++c)
    {
        auto& slot = sections[s].slots[c];
        slot.mode = mode;
        slot.modeChanged = true;
    }
}

void DigitalFilterBlock::markChanged() noexcept
{
    for (int c = 0, n = numChannels.load(); c < n; ++c)
        changed[c] = true;
}

void DigitalFilterBlock::setStageCutoff (Slot& slot, double hz) noexcept
{
    hz = limitCutoff (hz, sampleRate);

    // Both stages share cutoff, rate and resonance, so equal input gives equal
    // coefficients; skipping a repeat keeps the tangents off settled samples.
    if (hz == slot.stageCutoff)
        return;

    slot.stageCutoff = hz;
    slot.stage1.setCutoffFrequency (hz);
    slot.stage2.setCutoffFrequency (hz);
}

void DigitalFilterBlock::buildSteady (Slot& slot) noexcept
{
    slot.rampActive = false;

    switch (slot.mode.load())
    {
        case off:       slot.form = Form::bypass; break;
        case oneStage:  slot.form = Form::oneStage; break;
        case twoStages: slot.form = Form::twoStages; break;
        default:        break; // an unknown mode keeps what runs now
    }
}

void DigitalFilterBlock::update (int c) noexcept
{
    if (! changed[c].exchange (false))
        return;

    for (auto& section : sections)
    {
        auto& slot = section.slots[c];

        if (slot.cutoffChanged.exchange (false))
        {
            slot.cutoff.setTargetMultiplicative (slot.targetCutoff.load());
            slot.rampActive = true;
            slot.form = Form::ramp;
        }
    }

    for (auto& section : sections)
    {
        auto& slot = section.slots[c];

        if (slot.modeChanged.exchange (false))
        {
            const int mode = slot.mode.load();
            slot.oneWeight.setTargetMultiplicative (mode == oneStage ? 1.0 : 0.0);
            slot.twoWeight.setTargetMultiplicative (mode == twoStages ? 1.0 : 0.0);
            slot.rampActive = true;
            slot.form = Form::ramp;
        }
    }
}

void DigitalFilterBlock::processRamp (Slot& slot, float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const bool allSettled = slot.cutoff.isSettled() && slot.oneWeight.isSettled() && slot.twoWeight.isSettled();

        const double f  = slot.cutoff.nextMultiplicative();
        const double w1 = slot.oneWeight.nextMultiplicative();
        const double w2 = slot.twoWeight.nextMultiplicative();

        if (allSettled)
            slot.rampActive = false;

        setStageCutoff (slot, f);

        const double x  = data[i];
        const double y1 = (float) slot.stage1.processSample (0, x);
        const double y2 = (float) slot.stage2.processSample (0, y1);

        // A stage faded fully out must not reach the output, whatever its state.
        double y = (1.0 - (w1 + w2)) * x;
        if (w1 != 0.0)  y += w1 * y1;
        if (w2 != 0.0)  y += w2 * y2;

        data[i] = (float) y;
    }

    slot.stage1.snapToZero();
    slot.stage2.snapToZero();

    if (! slot.rampActive)
        buildSteady (slot);
}

void DigitalFilterBlock::processSection (SectionId s, juce::AudioBuffer<float>& buffer, int c) noexcept
{
    if (c < 0 || c >= numChannels.load() || c >= buffer.getNumChannels())
        return;

    auto& slot = sections[s].slots[c];
    auto* data = buffer.getWritePointer (c);
    const int n = buffer.getNumSamples();
    const bool high = s == highPass;
    const Lane lane { data, &slot.stage1, &slot.stage2, &slot.stage1, &slot.stage2 };

    switch (slot.form)
    {
        case Form::bypass:    break;
        case Form::ramp:      processRamp (slot, data, n); break;
        case Form::oneStage:  runSteady (high ? 1 : 0, high ? 0 : 1, &lane, 1, n); break;
        case Form::twoStages: runSteady (high ? 2 : 0, high ? 0 : 2, &lane, 1, n); break;
    }
}

void DigitalFilterBlock::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int count = juce::jmin (numChannels.load(), buffer.getNumChannels());
    const int n = buffer.getNumSamples();
    Lane lanes[maxChannels];
    int numLanes = 0, highStages = -1, lowStages = -1;

    for (int c = 0; c < count; ++c)
    {
        update (c);

        auto& hp = sections[highPass].slots[c];
        auto& lp = sections[lowPass].slots[c];

        if (hp.form == Form::ramp || lp.form == Form::ramp)
        {
            processSection (highPass, buffer, c);
            processSection (lowPass, buffer, c);
            continue;
        }

        // Settled channels with equal forms share one fused pass, which gives
        // the same samples as running the sections one after the other.
        const int h = stagesOf (hp.form), l = stagesOf (lp.form);

        if (numLanes > 0 && (h != highStages || l != lowStages))
        {
            runSteady (highStages, lowStages, lanes, numLanes, n);
            numLanes = 0;
        }

        highStages = h;
        lowStages = l;
        lanes[numLanes++] = { buffer.getWritePointer (c), &hp.stage1, &hp.stage2, &lp.stage1, &lp.stage2 };
    }

    if (numLanes > 0)
        runSteady (highStages, lowStages, lanes, numLanes, n);
}

DigitalFilterBlock::Form DigitalFilterBlock::getForm (SectionId s, int c) const noexcept
{
    return sections[s].slots[juce::jlimit (0, maxChannels - 1, c)].form;
}

const SmoothedBuffer& DigitalFilterBlock::getCutoffRamp (SectionId s, int c) const noexcept
{
    return sections[s].slots[juce::jlimit (0, maxChannels - 1, c)].cutoff;
}

double DigitalFilterBlock::getTargetCutoff (SectionId s, int c) const noexcept
{
    return sections[s].slots[juce::jlimit (0, maxChannels - 1, c)].targetCutoff.load();
}

int DigitalFilterBlock::getTargetMode (SectionId s, int c) const noexcept
{
    return sections[s].slots[juce::jlimit (0, maxChannels - 1, c)].mode.load();
}
