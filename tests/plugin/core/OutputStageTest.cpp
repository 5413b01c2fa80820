/*
 * Tests an output stage that saturates, applies makeup gain and crossfades with the dry signal,
 * along with the saturation curve it uses. Settings made after prepare() are reached through ramps
 * of 100 ms while process() runs; settings made before prepare() are in force at once. Tests of
 * steady behaviour therefore call settle() or prepare() before they measure, and ramp tests change
 * a setting and look at the samples that follow. Most expected values come from calling the
 * saturator directly or from the untouched input.
 */
#include <gtest/gtest.h>
#include <JuceHeader.h>
#include <cmath>
#include "plugin/core/OutputStage.h"
#include "plugin/core/ThdSaturator.h"
#include "plugin/core/AutomatableParamIndex.h"
#include "support/AllocationCounter.h"

namespace
{
void fillNoise (juce::AudioBuffer<float>& b, juce::Random& r, float amplitude = 1.0f)
{
    // Samples lie between -amplitude and amplitude, because nextFloat() returns values from 0 up
    // to but not including 1.
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * amplitude);
}

// Runs silence until every ramp of a 48 kHz stage has settled.
void settle (OutputStage& stage)
{
    // Two blocks of 4800 samples last 200 ms at 48 kHz, twice the length of a ramp. A stage
    // prepared at a much higher rate would need more.
    juce::AudioBuffer<float> b (2, 4800);
    b.clear();
    stage.process (b);
    b.clear();
    stage.process (b);
}

// Compares bytes rather than values, so 0.0f and -0.0f count as different. The size is taken from
// a alone; b needs at least as many channels and samples.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
}

TEST (OutputSaturator, CurveAtFullThd)
{
    struct Point
    {
        float in, out;
    };
    // The curve is not symmetrical: 1.0 gives 0.81701 but -1.0 gives -0.85527, so both signs need
    // a point.
    const Point table[] = { { 0.1f, 0.13701f }, { 1.0f, 0.81701f }, { -1.0f, -0.85527f }, { 2.0f, 1.00721f } };

    OutputStage stage;
    stage.prepare (48000.0);
    stage.setThd (100.0f);
    settle (stage);

    for (auto p : table)
    {
        // The same point is checked twice, on the saturator alone and through the settled stage,
        // which ties THD 100 to these two arguments.
        EXPECT_NEAR (ThdSaturator::get().process (p.in, 24.0f, -20.27f), p.out, 2e-5f) << p.in;

        juce::AudioBuffer<float> b (2, 1);
        b.setSample (0, 0, p.in);
        b.setSample (1, 0, p.in);
        stage.process (b);
        EXPECT_NEAR (b.getSample (0, 0), p.out, 2e-5f) << p.in;
    }

    // Silence must give exact zero; the uneven curve may not add an offset.
    EXPECT_EQ (ThdSaturator::get().process (0.0f, 24.0f, -20.27f), 0.0f);
    // Beyond the table's end the curve stays flat.
    EXPECT_EQ (ThdSaturator::get().process (5.0f, 24.0f, -20.27f), ThdSaturator::get().process (50.0f, 24.0f, -20.27f));
}

TEST (OutputSaturator, NonFiniteInputStaysInsideTheTables)
{
    const auto& sat = ThdSaturator::get();
    // NaN fails every ordered comparison, so a range check that asks only for "too low" or "too
    // high" lets it through. That makes it a separate case from the infinities.
    EXPECT_TRUE (std::isfinite (sat.shape (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isfinite (sat.shape (std::numeric_limits<float>::infinity())));
    EXPECT_TRUE (std::isfinite (sat.shape (-std::numeric_limits<float>::infinity())));
}

TEST (OutputStage, SettledNeutralSettingsPassBitExact)
{
    struct Case
    {
        const char* name;
        bool engage;
        float thd, makeup;
    };
    // An engaged stage has nothing to do at THD 0 and 0 dB. A disengaged one must pass its input
    // whatever the other two settings are.
    const Case cases[] = { { "engaged, THD 0, 0 dB", true, 0.0f, 0.0f },
                           { "disengaged, THD 70, +6 dB", false, 70.0f, 6.0f },
                           { "disengaged, THD 100, -10 dB", false, 100.0f, -10.0f } };

    for (auto& k : cases)
    {
        OutputStage stage;
        stage.prepare (48000.0);
        stage.setThd (35.0f); // move away first, so the way back is a real ramp
        stage.setMakeupDb (3.0f);
        // 480 samples are a tenth of a 4800-sample ramp, so the targets set below arrive while the
        // ramps are still moving.
        juce::AudioBuffer<float> b (2, 480);
        b.clear();
        stage.process (b);

        stage.setEngage (k.engage);
        stage.setThd (k.thd);
        stage.setMakeupDb (k.makeup);
        settle (stage);

        juce::Random rng (9);
        juce::AudioBuffer<float> in (2, 512), out;
        fillNoise (in, rng);
        out.makeCopyOf (in);
        stage.process (out);
        EXPECT_TRUE (sameBits (in, out)) << k.name;
    }
}

TEST (OutputStage, AMonoBufferGetsTheSameTreatmentAsEachChannelOfAPair)
{
    OutputStage stage;
    stage.prepare (48000.0);
    stage.setThd (100.0f);
    stage.setMakeupDb (10.0f);
    // The mono and stereo calls run one after the other on the same stage. If the ramps were still
    // moving, each call would meet a different part of them and the samples could not match.
    stage.prepare (48000.0); // settled at those settings

    juce::Random rng (2);
    juce::AudioBuffer<float> mono (1, 256), stereo (2, 256);
    fillNoise (mono, rng);
    stereo.copyFrom (0, 0, mono, 0, 0, 256);
    stereo.copyFrom (1, 0, mono, 0, 0, 256);
    const auto before = mono.getSample (0, 10);

    stage.process (mono);
    stage.process (stereo);

    // A stage that did nothing would also pass the comparison below, so first make sure the signal
    // changed.
    EXPECT_NE (mono.getSample (0, 10), before);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

TEST (OutputStage, MakeupGainAppliesToTheEngagedPath)
{
    OutputStage stage;
    stage.prepare (48000.0);
    // A new stage is engaged with THD at 0, so the gain shows alone: 10 dB is a factor of
    // 10^(10/20) = 3.1623, and 0.1 becomes 0.31623.
    stage.setMakeupDb (10.0f);
    settle (stage);

    juce::AudioBuffer<float> b (3, 1);
    for (int c = 0; c < 3; ++c)
        b.setSample (c, 0, 0.1f);
    stage.process (b);

    for (int c = 0; c < 3; ++c) // every channel of a wider buffer
        EXPECT_NEAR (b.getSample (c, 0), 0.31623f, 1e-5f);
}

TEST (OutputStage, ThdRampTakesOneHundredMillisecondsInEqualSteps)
{
    OutputStage stage;
    stage.prepare (48000.0);
    stage.setThd (100.0f);

    const float x = 0.5f;
    const float saturated = ThdSaturator::get().process (x, 24.0f, -20.27f);
    // 4800 samples of ramp and 1200 more at the final value.
    juce::AudioBuffer<float> b (2, 6000);
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, x), b.setSample (1, i, x);
    stage.process (b);

    // The output is linear in the wet gain, so equal steps show as equal steps.
    const float expectedStep = (saturated - x) / 4800.0f;
    for (int i = 0; i < 4800; ++i)
    {
        // The ramp advances before the first sample is written: sample 0 is already one step away
        // from x, and sample 4799 is the last step.
        const float before = i == 0 ? x : b.getSample (0, i - 1);
        ASSERT_NEAR (b.getSample (0, i) - before, expectedStep, 1e-6f) << i;
    }

    EXPECT_EQ (b.getSample (0, 4799), saturated);
    EXPECT_EQ (b.getSample (0, 5999), saturated);
    EXPECT_EQ (stage.getRamp (OutputStage::thdWet).getLength(), 4800);
}

TEST (OutputStage, ARateWithoutASampleCountLeavesTheStageAsItWas)
{
    OutputStage stage;
    stage.prepare (48000.0);
    stage.setMakeupDb (6.0f);

    // None of these gives a usable ramp length. 1.0e300 is positive and finite, but a tenth of it
    // fits no integer type.
    for (double rate : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 0.0, -48000.0, 1.0e300 })
    {
        stage.prepare (rate);
        for (int r = 0; r < OutputStage::numRamps; ++r)
            EXPECT_EQ (stage.getRamp ((OutputStage::RampId) r).getLength(), 4800) << "rate " << rate << ", ramp " << r;
        // The 6 dB set above is still waiting: neither the setter nor a refused prepare() moves
        // the ramp's target.
        EXPECT_EQ (stage.getRamp (OutputStage::makeupLevel).getTarget(), 0.0) << "rate " << rate << ": nothing taken";
    }
}

TEST (OutputStage, EngageCrossfadesLinearlyAndParameterMappingFollowsTheStore)
{
    OutputStage stage;
    stage.parameterChanged (THD, 100.0f);
    stage.parameterChanged (MAKEUP, 0.0f);
    stage.parameterChanged (ENGAGE, 0.5f); // 0.5 counts as off
    stage.prepare (1000.0);                // 100-sample ramps, settled: disengaged

    const float x = 0.8f;
    const float saturated = ThdSaturator::get().process (x, 24.0f, -20.27f);
    stage.parameterChanged (ENGAGE, 1.0f);
    stage.parameterChanged (HI_BOOST, 1.0f); // not an output-stage value

    juce::AudioBuffer<float> b (2, 100);
    for (int i = 0; i < 100; ++i)
        b.setSample (0, i, x), b.setSample (1, i, x);
    stage.process (b);

    // Sample 49 is step 50 of 100, so the output is half way between dry and saturated; sample 99
    // is the last step.
    EXPECT_NEAR (b.getSample (0, 49), x + (saturated - x) * 0.5f, 1e-5f);
    EXPECT_NEAR (b.getSample (1, 99), saturated, 1e-6f);
}

TEST (OutputStage, ProcessingNeverAllocates)
{
    OutputStage stage;
    stage.prepare (48000.0);
    juce::AudioBuffer<float> b (2, 512);
    juce::Random rng (4);
    std::size_t allocations = 0;

    for (int n = 0; n < 40; ++n)
    {
        // Settings change every 4 blocks, or 2048 samples, which is less than a ramp, so targets
        // also move in mid-ramp. Engage alternates: on at n = 0, off at 4, on at 8.
        if (n % 4 == 0)
        {
            stage.setEngage (n % 8 == 0);
            stage.setThd ((float) (n * 2));
            stage.setMakeupDb ((float) (n % 10) - 5.0f);
        }

        fillNoise (b, rng);
        // Created after the noise and the setters, so the count read below covers process() alone.
        ScopedAllocationCounter counter;
        stage.process (b);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}
