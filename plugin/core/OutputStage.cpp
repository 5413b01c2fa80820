#include "plugin/core/OutputStage.h"
#include "plugin/core/AutomatableParamIndex.h"

namespace
{
    constexpr int constructionRampLength = 100;
    constexpr double rampSeconds = 0.1;
}

OutputStage::OutputStage()
    : saturator (ThdSaturator::get()),  // tables exist before any audio runs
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
        case ENGAGE:      setEngage (value > 0.5f); break;
        case THD:         setThd (value); break;
        case MAKEUP:      setMakeupDb (value); break;
        default:          break;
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
        const auto wet = (float) ramps[thdWet].getCurrent();
        const auto dry = (float) ramps[thdDry].getCurrent();
        const auto on  = (float) ramps[engageOn].getCurrent();
        const auto off = (float) ramps[engageOff].getCurrent();
        const auto gain = makeupGainFor ((float) ramps[makeupLevel].getCurrent());

        if (on == 0.0f && off == 1.0f)
            return; // disengaged: the filtered signal passes untouched

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* d = channels[ch];

            if (wet == 0.0f)
            {
                for (int i = 0; i < n; ++i)
                    d[i] = d[i] * dry * gain * on + d[i] * off;
            }
            else
            {
                // The curve goes to a local chunk first: with no stores into the
                // buffer in between, the table lookups run back to back, and the
                // mix below vectorises.
                constexpr int chunk = 64;
                float shaped[chunk];

                for (int start = 0; start < n; start += chunk)
                {
                    const int len = juce::jmin (chunk, n - start);
                    auto* x = d + start;

                    for (int i = 0; i < len; ++i)
                        shaped[i] = saturator.shape (drive * x[i]) * outputGain;

                    for (int i = 0; i < len; ++i)
                        x[i] = (x[i] * dry + shaped[i] * wet) * gain * on + x[i] * off;
                }
            }
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto wet   = (float) ramps[thdWet].next();
        const auto dry   = (float) ramps[thdDry].next();
        const auto level = (float) ramps[makeupLevel].next();
        const auto on    = (float) ramps[engageOn].next();
        const auto off   = (float) ramps[engageOff].next();
        const auto gain  = makeupGainFor (level);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = channels[ch][i];
            const float s = saturator.shape (drive * x) * outputGain;
            channels[ch][i] = (x * dry + s * wet) * gain * on + x * off;
        }
    }
}
