#include "plugin/core/OutputStage.h"
#include "plugin/core/AutomatableParamIndex.h"

namespace
{
constexpr int constructionRampLength = 100;
constexpr double rampSeconds = 0.1;
}

OutputStage::OutputStage()
    : saturator (ThdSaturator::get()), // tables exist before any audio runs
      drive (juce::Decibels::decibelsToGain (driveDb)),
      outputGain (juce::Decibels::decibelsToGain (outputDb))
{
    takeTargets();

    for (auto& r : ramps)
        r.prepare (constructionRampLength);
}

void OutputStage::prepare (double sampleRate)
{
    // The ramp length is a sample count: a rate that gives none leaves the stage as it was.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate * rampSeconds < (double) std::numeric_limits<int>::max()))
        return;

    takeTargets();

    for (auto& r : ramps)
        r.prepare ((int) (sampleRate * rampSeconds));
}

void OutputStage::setEngage (bool on) noexcept
{
    engaged = on;
    ++targetsVersion;
}

void OutputStage::setThd (float percent) noexcept
{
    thdPercent = percent;
    ++targetsVersion;
}

void OutputStage::setMakeupDb (float decibels) noexcept
{
    makeupDb = decibels;
    ++targetsVersion;
}

void OutputStage::parameterChanged (int index, float value) noexcept
{
    switch (index)
    {
        case ENGAGE: setEngage (value > 0.5f); break;
        case THD: setThd (value); break;
        case MAKEUP: setMakeupDb (value); break;
        default: break;
    }
}

void OutputStage::takeTargets() noexcept
{
    // The version is read first: values newer than it are simply taken again
    // next block, which changes nothing because equal targets are ignored.
    appliedVersion = targetsVersion.load();

    const bool on = engaged.load();
    const double amount = (double) thdPercent.load() * 0.01;

    ramps[engageOn].setTarget (on ? 1.0 : 0.0);
    ramps[engageOff].setTarget (on ? 0.0 : 1.0);
    ramps[thdWet].setTarget (amount);
    ramps[thdDry].setTarget (1.0 - amount);
    ramps[makeupLevel].setTarget (makeupDb.load());
}

bool OutputStage::allSettled() const noexcept
{
    for (auto& r : ramps)
        if (! r.isSettled())
            return false;

    return true;
}

float OutputStage::makeupGainFor (float level) noexcept
{
    if (level != lastLevel)
    {
        lastLevel = level;
        lastGain = juce::Decibels::decibelsToGain (level);
    }

    return lastGain;
}

// The one mix of the stage: the THD blend, made up, crossfaded by ENGAGE.
// Without THD the saturated term is left out rather than multiplied by 0,
// which is the same number and spares the curve.
template <bool saturate>
inline float OutputStage::mixed (float x, float shaped, const Weights& w) noexcept
{
    const float engaged = saturate ? x * w.dry + shaped * w.wet : x * w.dry;
    return engaged * w.gain * w.on + x * w.off;
}

template <bool saturate>
void OutputStage::processSettled (float* d, int n, const Weights& w) const noexcept
{
    // The curve goes to a local chunk first: with no stores into the buffer in
    // between, the table lookups run back to back, and the mix vectorises.
    constexpr int chunk = 64;
    float shaped[chunk];

    for (int start = 0; start < n; start += chunk)
    {
        const int len = juce::jmin (chunk, n - start);
        auto* x = d + start;

        if constexpr (saturate)
            for (int i = 0; i < len; ++i)
                shaped[i] = saturator.shape (drive * x[i]) * outputGain;

        for (int i = 0; i < len; ++i)
            x[i] = mixed<saturate> (x[i], saturate ? shaped[i] : 0.0f, w);
    }
}

void OutputStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    if (numChannels < 1)
        return;

    if (targetsVersion.load() != appliedVersion)
        takeTargets();

    auto* const* channels = buffer.getArrayOfWritePointers();

    if (allSettled())
    {
        const Weights w { (float) ramps[thdWet].getCurrent(), (float) ramps[thdDry].getCurrent(),
                          makeupGainFor ((float) ramps[makeupLevel].getCurrent()),
                          (float) ramps[engageOn].getCurrent(), (float) ramps[engageOff].getCurrent() };

        if (w.on == 0.0f && w.off == 1.0f)
            return; // disengaged: the filtered signal passes untouched

        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (w.wet == 0.0f)
                processSettled<false> (channels[ch], n, w);
            else
                processSettled<true> (channels[ch], n, w);
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        Weights w;
        w.wet = (float) ramps[thdWet].next();
        w.dry = (float) ramps[thdDry].next();
        w.gain = makeupGainFor ((float) ramps[makeupLevel].next());
        w.on = (float) ramps[engageOn].next();
        w.off = (float) ramps[engageOff].next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = channels[ch][i];
            channels[ch][i] = mixed<true> (x, saturator.shape (drive * x) * outputGain, w);
        }
    }
}
