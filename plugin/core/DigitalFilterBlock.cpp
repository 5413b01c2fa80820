#include "plugin/core/DigitalFilterBlock.h"

namespace
{
constexpr double resonance = 0.70710678118654752440; // 1/sqrt(2): Butterworth stages
constexpr double rampSeconds = 0.02;
constexpr double highestCutoffRatio = 0.49;

int stagesOf (DigitalFilterBlock::Form f) noexcept
{
    return f == DigitalFilterBlock::Form::oneStage ? 1 : (f == DigitalFilterBlock::Form::twoStages ? 2 : 0);
}

bool isKnownMode (int mode) noexcept
{
    return mode >= DigitalFilterBlock::off && mode <= DigitalFilterBlock::twoStages;
}
}

//==============================================================================
void DigitalFilterBlock::Stage::setCutoff (double hz, double rate) noexcept
{
    g = std::tan (juce::MathConstants<double>::pi * hz / rate);
    R2 = 1.0 / resonance;
    h = 1.0 / (1.0 + R2 * g + g * g);
}

void DigitalFilterBlock::Stage::endBlock() noexcept
{
    // An infinite input leaves an infinite state, which the next sample turns
    // into NaN for ever after: start again from silence instead.
    if (! (std::isfinite (s1) && std::isfinite (s2)))
    {
        reset();
        return;
    }

    for (auto* s : { &s1, &s2 })
        if (! (*s < -1.0e-8 || *s > 1.0e-8))
            *s = 0.0;
}

//==============================================================================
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

void DigitalFilterBlock::prepare (double newSampleRate, int channels, int /*blockSize*/)
{
    const int count = juce::jmin (channels, maxChannels);

    if (count < 1 || ! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    sampleRate = newSampleRate;
    const int rampLength = (int) (sampleRate * rampSeconds);

    for (auto& section : sections)
    {
        for (int c = 0; c < count; ++c)
        {
            auto& slot = section.slots[c];

            slot.stage1.reset();
            slot.stage2.reset();
            slot.stageCutoff = -1.0;
            slot.heldSamples = 0;
            setStageCutoff (slot, slot.targetCutoff.load());

            for (auto* ramp : { &slot.cutoff, &slot.wet, &slot.twoShare })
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
    slot.stage1.setCutoff (hz, sampleRate);
    slot.stage2.g = slot.stage1.g;
    slot.stage2.R2 = slot.stage1.R2;
    slot.stage2.h = slot.stage1.h;
}

void DigitalFilterBlock::buildSteady (Slot& slot) noexcept
{
    slot.rampActive = false;

    switch (slot.mode.load())
    {
        case off: slot.form = Form::bypass; break;
        case oneStage: slot.form = Form::oneStage; break;
        case twoStages: slot.form = Form::twoStages; break;
        default: break; // an unknown mode keeps what runs now
    }
}

// Read before the change is taken: the settings handed over against the ramps' targets.
DigitalFilterBlock::Move DigitalFilterBlock::moveOf (const Slot& slot, bool highPass) noexcept
{
    const bool on = slot.wet.getTarget() != 0.0;
    const int mode = slot.mode.load();
    const bool willBeOn = slot.modeChanged.load() && isKnownMode (mode) ? mode != off : on;

    if (on != willBeOn)
        return on ? Move::opens : Move::closes;

    const double from = slot.cutoff.getTarget(), to = slot.targetCutoff.load();

    if (! on || ! slot.cutoffChanged.load() || to == from)
        return Move::none;

    return (to < from) == highPass ? Move::opens : Move::closes;
}

void DigitalFilterBlock::update (int c) noexcept
{
    if (! changed[c].exchange (false))
        return;

    // One section opening while the other closes (an audition starting or
    // ending) would pass the unfiltered signal between them: the opening one
    // waits until the closing one is done, so the chain only ever mixes
    // filtered outputs with weights that sum to one.
    const Move moves[] { moveOf (sections[highPass].slots[c], true), moveOf (sections[lowPass].slots[c], false) };

    for (auto& section : sections)
    {
        auto& slot = section.slots[c];

        if (slot.cutoffChanged.exchange (false))
        {
            const double hz = slot.targetCutoff.load();

            // Nothing of a silent filter is heard, so it need not glide: the
            // signal passes untouched instead of through a per-sample ramp.
            if (slot.isSilent())
            {
                slot.cutoff.jumpTo (hz);
                setStageCutoff (slot, hz);
                continue;
            }

            slot.cutoff.setTargetMultiplicative (hz);
            slot.rampActive = true;
            slot.form = Form::ramp;
        }
    }

    for (auto& section : sections)
    {
        auto& slot = section.slots[c];

        if (! slot.modeChanged.exchange (false))
            continue;

        const int mode = slot.mode.load();

        if (! isKnownMode (mode))
            continue;

        // The dry share belongs to switching on and off; a slope change moves
        // between the two filtered outputs only, and from silence there is
        // nothing to move from.
        if (mode != off)
        {
            const double share = mode == twoStages ? 1.0 : 0.0;

            if (slot.isSilent())
                slot.twoShare.jumpTo (share);
            else
                slot.twoShare.setTarget (share);
        }

        slot.wet.setTargetMultiplicative (mode != off ? 1.0 : 0.0);
        slot.rampActive = true;
        slot.form = Form::ramp;
    }

    for (int s : { highPass, lowPass })
        if (moves[s] == Move::opens && moves[1 - s] == Move::closes)
            sections[s].slots[c].heldSamples = sections[1 - s].slots[c].wet.getLength();
}

//==============================================================================
template <bool highPass>
void DigitalFilterBlock::processRamp (Slot& slot, float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const bool held = slot.heldSamples > 0;
        const bool allSettled = ! held && slot.cutoff.isSettled() && slot.wet.isSettled() && slot.twoShare.isSettled();

        if (held)
            --slot.heldSamples;

        const double f = held ? slot.cutoff.getCurrent() : slot.cutoff.nextMultiplicative();
        const double e = held ? slot.wet.getCurrent() : slot.wet.nextMultiplicative();
        const double s = held ? slot.twoShare.getCurrent() : slot.twoShare.next();

        if (allSettled)
            slot.rampActive = false;

        setStageCutoff (slot, f);

        const double x = data[i];
        const double y1 = (float) slot.stage1.template process<highPass> (x);
        const double y2 = (float) slot.stage2.template process<highPass> (y1);

        // An output faded fully out must not reach the output, whatever its state.
        double y = (1.0 - e) * x;

        if (e != 0.0)
        {
            double filtered = 0.0;
            if (s != 1.0) filtered += (1.0 - s) * y1;
            if (s != 0.0) filtered += s * y2;
            y += e * filtered;
        }

        data[i] = (float) y;
    }

    slot.stage1.endBlock();
    slot.stage2.endBlock();

    if (! slot.rampActive)
        buildSteady (slot);
}

namespace
{
// Two channels side by side: both lanes' stages take one vector operation
// per step. The arithmetic per lane is the scalar one, step for step.
using Pair = double __attribute__ ((vector_size (16)));
using FloatPair = float __attribute__ ((vector_size (8)));

inline Pair roundedToFloat (Pair x) noexcept
{
    return __builtin_convertvector(__builtin_convertvector(x, FloatPair), Pair);
}
}

template <int highStages, int lowStages, int numLanes>
void DigitalFilterBlock::runSteady (const Lane* lanes, int numSamples) noexcept
{
    constexpr int numStages = highStages + lowStages;
    constexpr auto arraySize = (size_t) juce::jmax (1, numStages);

    if constexpr (numStages == 0)
    {
        juce::ignoreUnused (lanes, numSamples);
    }
    else if constexpr (numLanes == 2)
    {
        // Local copies, so the states and coefficients stay in registers.
        Pair g[arraySize], gR2[arraySize], h[arraySize], s1[arraySize], s2[arraySize];

        for (int j = 0; j < numStages; ++j)
        {
            const auto& a = *lanes[0].stages[j];
            const auto& b = *lanes[1].stages[j];
            g[j] = Pair { a.g, b.g };
            gR2[j] = Pair { a.g + a.R2, b.g + b.R2 };
            h[j] = Pair { a.h, b.h };
            s1[j] = Pair { a.s1, b.s1 };
            s2[j] = Pair { a.s2, b.s2 };
        }

        float* const d0 = lanes[0].data;
        float* const d1 = lanes[1].data;

        for (int i = 0; i < numSamples; ++i)
        {
            Pair x = __builtin_convertvector((FloatPair { d0[i], d1[i] }), Pair);

            for (int j = 0; j < numStages; ++j)
            {
                const Pair yHP = h[j] * (x - s1[j] * gR2[j] - s2[j]);
                const Pair yBP = yHP * g[j] + s1[j];
                s1[j] = yHP * g[j] + yBP;
                const Pair yLP = yBP * g[j] + s2[j];
                s2[j] = yBP * g[j] + yLP;
                x = roundedToFloat (j < highStages ? yHP : yLP);
            }

            d0[i] = (float) x[0];
            d1[i] = (float) x[1];
        }

        for (int j = 0; j < numStages; ++j)
        {
            for (int k = 0; k < 2; ++k)
            {
                auto& st = *lanes[k].stages[j];
                st.s1 = s1[j][k];
                st.s2 = s2[j][k];
                st.endBlock();
            }
        }
    }
    else
    {
        Stage st[arraySize];
        float* const d = lanes[0].data;

        for (int j = 0; j < numStages; ++j)
            st[j] = *lanes[0].stages[j];

        // All stages advance sample by sample, so their recursions overlap.
        // Each stage's output is rounded to float, as if every stage had run
        // over the buffer in turn.
        for (int i = 0; i < numSamples; ++i)
        {
            float x = d[i];

            for (int j = 0; j < numStages; ++j)
                x = (float) (j < highStages ? st[j].template process<true> (x)
                                            : st[j].template process<false> (x));
            d[i] = x;
        }

        for (int j = 0; j < numStages; ++j)
        {
            st[j].endBlock();
            *lanes[0].stages[j] = st[j];
        }
    }
}

void DigitalFilterBlock::runSteady (int highStages, int lowStages, const Lane* lanes, int numLanes, int n) noexcept
{
    using Kernel = void (*) (const Lane*, int);

    // [high-pass stages][low-pass stages][lanes - 1]
    static constexpr Kernel kernels[3][3][2] {
        { { runSteady<0, 0, 1>, runSteady<0, 0, 2> }, { runSteady<0, 1, 1>, runSteady<0, 1, 2> }, { runSteady<0, 2, 1>, runSteady<0, 2, 2> } },
        { { runSteady<1, 0, 1>, runSteady<1, 0, 2> }, { runSteady<1, 1, 1>, runSteady<1, 1, 2> }, { runSteady<1, 2, 1>, runSteady<1, 2, 2> } },
        { { runSteady<2, 0, 1>, runSteady<2, 0, 2> }, { runSteady<2, 1, 1>, runSteady<2, 1, 2> }, { runSteady<2, 2, 1>, runSteady<2, 2, 2> } },
    };

    kernels[highStages][lowStages][numLanes - 1](lanes, n);
}

DigitalFilterBlock::Lane DigitalFilterBlock::laneOf (float* data, Slot& high, int h, Slot& low, int l) noexcept
{
    Lane lane { data, {} };
    int k = 0;

    for (auto [slot, stages] : { std::pair<Slot*, int> { &high, h }, { &low, l } })
    {
        if (stages >= 1) lane.stages[k++] = &slot->stage1;
        if (stages >= 2) lane.stages[k++] = &slot->stage2;
    }

    return lane;
}

template <bool highPass>
void DigitalFilterBlock::processSection (Slot& slot, float* data, int n) noexcept
{
    if (slot.form == Form::ramp)
    {
        processRamp<highPass> (slot, data, n);
        return;
    }

    const int h = highPass ? stagesOf (slot.form) : 0;
    const int l = highPass ? 0 : stagesOf (slot.form);
    const auto lane = laneOf (data, slot, h, slot, l);
    runSteady (h, l, &lane, 1, n);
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
        auto* data = buffer.getWritePointer (c);

        if (hp.form == Form::ramp || lp.form == Form::ramp)
        {
            processSection<true> (hp, data, n);
            processSection<false> (lp, data, n);
            continue;
        }

        // Steady channels with equal forms share one pass of the same kernel,
        // high-pass stages then low-pass ones: the samples of one section after
        // the other.
        const int h = stagesOf (hp.form), l = stagesOf (lp.form);

        if (numLanes > 0 && (h != highStages || l != lowStages))
        {
            runSteady (highStages, lowStages, lanes, numLanes, n);
            numLanes = 0;
        }

        highStages = h;
        lowStages = l;
        lanes[numLanes++] = laneOf (data, hp, h, lp, l);
    }

    if (numLanes > 0)
        runSteady (highStages, lowStages, lanes, numLanes, n);
}

//==============================================================================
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
