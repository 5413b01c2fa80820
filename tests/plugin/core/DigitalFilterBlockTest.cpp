/*
 * Runs sines and noise through DigitalFilterBlock, a high-pass followed by a low-pass, and checks
 * levels, exact bits, the form it reports and allocations. Mode 0 is off, 1 is one second-order
 * stage and 2 is two in series. prepare has to come before the setters, and a group of setters is
 * followed by markChanged; process then moves to the new targets over 20 ms. Tests therefore run
 * enough blocks for the move to finish before they judge a settled result, or stop early to catch
 * it half way.
 */
#include <gtest/gtest.h>
#include <JuceHeader.h>
#include <cmath>
#include "plugin/core/DigitalFilterBlock.h"
#include "support/AllocationCounter.h"

namespace
{
// At 48 kHz a 20 ms move takes 960 samples, so it ends within the second of two such blocks.
constexpr int blockSize = 512;

// phaseIndex is the caller's running sample count. Carried from call to call, it keeps the sine
// unbroken across block edges, where a jump would add other frequencies. The peak is 0.5 in each
// channel.
void fillSine (juce::AudioBuffer<float>& b, double hz, double rate, int64_t& phaseIndex)
{
    for (int i = 0; i < b.getNumSamples(); ++i, ++phaseIndex)
    {
        const auto v = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * (double) phaseIndex / rate));
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample (c, i, v);
    }
}

// Settled gain in dB of a sine through the block, both channels checked.
double measureGainDb (DigitalFilterBlock& block, double hz, double rate)
{
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    int64_t phase = 0;
    double sumIn = 0, sumOut[2] = { 0, 0 };
    // The cast applies before the doubling: 48000 / 512 is 93.75, cut to 93, so 186 blocks or 1.98
    // s are left out of the sums. That far outlasts the 20 ms move and the ringing that follows
    // it.
    const int settleBlocks = (int) (rate / blockSize) * 2; // two seconds
    const int measureBlocks = (int) (rate / blockSize);

    for (int b = 0; b < settleBlocks + measureBlocks; ++b)
    {
        fillSine (in, hz, rate, phase);
        // The block works in place, so the input is kept apart as the reference. Passing true
        // reuses the memory already allocated.
        out.makeCopyOf (in, true);
        block.process (out);

        if (b < settleBlocks)
            continue;

        for (int i = 0; i < blockSize; ++i)
        {
            sumIn += juce::square ((double) in.getSample (0, i));
            for (int c = 0; c < 2; ++c)
                sumOut[c] += juce::square ((double) out.getSample (c, i));
        }
    }

    // Both channels get the same sine, so the limit is a tiny share of the energy, one part in
    // 10^9, and not a fixed amount.
    EXPECT_NEAR (sumOut[0], sumOut[1], sumOut[0] * 1e-9);
    // 10 and not 20 times the logarithm, because the sums are of squared samples.
    return 10.0 * std::log10 (sumOut[0] / sumIn);
}

// Values run from -1 up to, but not including, 1. The generator belongs to the caller, so a fixed
// seed there makes a run repeatable.
void noise (juce::AudioBuffer<float>& b, juce::Random& r)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);
}
}

//==============================================================================
struct MagnitudeCase
{
    bool highPass;
    int mode;
    double cutoff, probe, expectedDb;

    // gtest uses this to print the parameter of a failing case; without it the report would show
    // raw bytes.
    friend std::ostream& operator<< (std::ostream& os, const MagnitudeCase& c)
    {
        return os << (c.highPass ? "high-pass" : "low-pass") << " mode " << c.mode << " at " << c.cutoff
                  << " Hz, probed at " << c.probe << " Hz: " << c.expectedDb << " dB";
    }
};

class DigitalFilterBlockMagnitude : public ::testing::TestWithParam<MagnitudeCase>
{};

// A case engages one filter and leaves the other at mode 0, so the measured gain is that of one
// filter alone.
TEST_P (DigitalFilterBlockMagnitude, SettledResponseMatchesButterworthStages)
{
    const auto p = GetParam();
    DigitalFilterBlock block;
    block.prepare (48000.0, 2, blockSize);

    if (p.highPass)
    {
        block.setHpfCutoff (p.cutoff);
        block.setHpfMode (p.mode);
    }
    else
    {
        block.setLpfCutoff (p.cutoff);
        block.setLpfMode (p.mode);
    }
    block.markChanged();

    EXPECT_NEAR (measureGainDb (block, p.probe, 48000.0), p.expectedDb, 0.1);
}

// One stage has a gain of 1 / sqrt (1 + r^4), with r the cutoff over the probe for a high-pass and
// the inverse for a low-pass. At r = 2 that is 10 log10 (17) = 12.30 dB down, and two stages
// double it to 24.61. Warping turns the low-pass ratio at 2 kHz into about 2.009, hence 12.37.
INSTANTIATE_TEST_SUITE_P (Table, DigitalFilterBlockMagnitude, ::testing::Values (MagnitudeCase { true, 1, 100.0, 100.0, -3.01 }, MagnitudeCase { true, 1, 100.0, 50.0, -12.30 }, MagnitudeCase { true, 2, 100.0, 100.0, -6.02 }, MagnitudeCase { true, 2, 100.0, 50.0, -24.61 }, MagnitudeCase { true, 2, 100.0, 1000.0, 0.0 }, MagnitudeCase { false, 1, 1000.0, 1000.0, -3.01 }, MagnitudeCase { false, 1, 1000.0, 2000.0, -12.37 }, // bilinear warping at 48 kHz
                                                                                 MagnitudeCase { false, 2, 1000.0, 1000.0, -6.02 }, MagnitudeCase { false, 2, 1000.0, 2000.0, -24.74 }, MagnitudeCase { false, 2, 1000.0, 100.0, 0.0 }));

TEST (DigitalFilterBlock, SlopeSwitchCrossfadesIntoTheOneStageFilter)
{
    DigitalFilterBlock block;
    block.prepare (48000.0, 2, blockSize);
    block.setHpfCutoff (100.0);
    block.setHpfMode (2);
    block.markChanged();
    // This also lets the block settle, so the switch below starts from a steady two-stage filter.
    EXPECT_NEAR (measureGainDb (block, 100.0, 48000.0), -6.02, 0.1);

    block.setHpfMode (1);
    block.markChanged();
    // 480 samples are 10 ms, half of the fade, so the block must still be ramping. Silence is
    // enough because only the form is looked at.
    juce::AudioBuffer<float> b (2, 480);
    b.clear();
    block.process (b);
    EXPECT_EQ (block.getForm (DigitalFilterBlock::highPass, 0), DigitalFilterBlock::Form::ramp);

    EXPECT_NEAR (measureGainDb (block, 100.0, 48000.0), -3.01, 0.1);
    // The fade must end in the plain one-stage form on both channels, not in a ramp that carries
    // on with constant weights.
    EXPECT_EQ (block.getForm (DigitalFilterBlock::highPass, 0), DigitalFilterBlock::Form::oneStage);
    EXPECT_EQ (block.getForm (DigitalFilterBlock::highPass, 1), DigitalFilterBlock::Form::oneStage);
}

TEST (DigitalFilterBlock, CutoffGlidesExponentiallyOverTwentyMilliseconds)
{
    DigitalFilterBlock block;
    block.prepare (48000.0, 2, 480);
    block.setHpfCutoff (20.0);
    block.setHpfMode (1);
    block.markChanged();

    juce::AudioBuffer<float> b (2, 480);
    // Ten blocks are 4800 samples, five times the glide. The check after them wants exactly 20.0,
    // so the ramp must land on its target and not just near it.
    for (int i = 0; i < 10; ++i)
    {
        b.clear();
        block.process (b);
    }
    ASSERT_EQ (block.getCutoffRamp (DigitalFilterBlock::highPass, 0).getCurrent(), 20.0);

    block.setHpfCutoff (200.0);
    block.markChanged();
    b.clear();
    block.process (b); // 480 of the 960 glide samples

    // The glide covers equal ratios in equal times: half way it is at 20 * sqrt (200 / 20) =
    // 63.2456 Hz, where a linear one would be at 110.
    EXPECT_NEAR (block.getCutoffRamp (DigitalFilterBlock::highPass, 0).getCurrent(), 63.2456, 1e-3);
    EXPECT_NEAR (block.getCutoffRamp (DigitalFilterBlock::highPass, 1).getCurrent(), 63.2456, 1e-3);
}

TEST (DigitalFilterBlock, DisengagedFiltersLeaveTheSignalBitExact)
{
    DigitalFilterBlock block;
    block.prepare (44100.0, 2, blockSize);
    juce::Random rng (7);
    juce::AudioBuffer<float> in (2, blockSize), out;

    // Eight blocks are 4096 samples, so a 20 ms glide, 882 samples at 44.1 kHz, is covered from
    // start to end. memcmp compares bits and so tells -0 from 0, which == would not.
    auto expectUnchanged = [&] (const char* what) {
        for (int n = 0; n < 8; ++n)
        {
            noise (in, rng);
            out.makeCopyOf (in);
            block.process (out);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (0, std::memcmp (in.getReadPointer (c), out.getReadPointer (c), sizeof (float) * blockSize)) << what;
        }
    };

    // Fresh block: filters off while their cutoffs glide in.
    block.setHpfCutoff (120.0);
    block.setLpfCutoff (9000.0);
    block.markChanged();
    expectUnchanged ("off from the start");

    // Engaged, then switched off again: once the fade is over nothing is left.
    block.setHpfMode (2);
    block.setLpfMode (1);
    block.markChanged();
    // Four blocks are 2048 samples, more than twice the fade, so both filters are fully in before
    // they are switched off. The second run of four does the same for the way out.
    for (int n = 0; n < 4; ++n)
    {
        noise (in, rng);
        block.process (in);
    }
    block.setHpfMode (0);
    block.setLpfMode (0);
    block.markChanged();
    for (int n = 0; n < 4; ++n)
    {
        noise (in, rng);
        block.process (in);
    }
    // The bypass form has to be in place here, since a filter weight that is merely close to 0
    // could still change the lowest bits.
    ASSERT_EQ (block.getForm (DigitalFilterBlock::highPass, 0), DigitalFilterBlock::Form::bypass);
    expectUnchanged ("switched off");

    // Switched off with its weights settled, a moving cutoff is not heard either.
    for (int n = 0; n < 10; ++n)
    {
        // At n = 9 the cutoffs have reached 580 Hz and 9 kHz. Each step starts new glides, and the
        // samples must stay unchanged while these run.
        block.setHpfCutoff (40.0 + 60.0 * n);
        block.setLpfCutoff (18000.0 - 1000.0 * n);
        block.markChanged();
        expectUnchanged ("off, cutoff swept");
        ASSERT_EQ (block.getForm (DigitalFilterBlock::highPass, 0), DigitalFilterBlock::Form::bypass) << n;
    }
}

//==============================================================================
struct SlopeSwitchCase
{
    bool highPass;
    double toneRatio; // tone frequency / cutoff
    int from, to;

    friend std::ostream& operator<< (std::ostream& os, const SlopeSwitchCase& c)
    {
        return os << (c.highPass ? "high-pass" : "low-pass") << ", tone at " << c.toneRatio
                  << " x cutoff, mode " << c.from << " -> " << c.to;
    }
};

class DigitalFilterBlockSlopeSwitch : public ::testing::TestWithParam<SlopeSwitchCase>
{};

// The dry signal belongs to switching a filter on and off; a slope change moves
// between two filtered outputs and must never let the unfiltered tone through.
TEST_P (DigitalFilterBlockSlopeSwitch, NeverLouderThanTheLouderSettledSlope)
{
    const auto p = GetParam();
    constexpr double rate = 48000.0;
    // With the ratios of the table the tones are 62.5, 250 and 1000 Hz for the high-pass, and 500,
    // 2000 and 8000 Hz for the low-pass.
    const double cutoff = p.highPass ? 250.0 : 2000.0;
    const double tone = cutoff * p.toneRatio;

    DigitalFilterBlock block;
    block.prepare (rate, 2, 480);
    auto setMode = [&] (int mode) {
        if (p.highPass)
        {
            block.setHpfCutoff (cutoff);
            block.setHpfMode (mode);
        }
        else
        {
            block.setLpfCutoff (cutoff);
            block.setLpfMode (mode);
        }
        block.markChanged();
    };

    juce::AudioBuffer<float> b (2, 480);
    int64_t phase = 0;
    // Returns the largest sample of channel 0 over that many blocks. The phase runs on between
    // calls, so the tone has no jump that could pass for a switching click.
    auto peakOver = [&] (int blocks) {
        float peak = 0.0f;
        for (int n = 0; n < blocks; ++n)
        {
            fillSine (b, tone, rate, phase);
            block.process (b);
            peak = juce::jmax (peak, b.getMagnitude (0, 0, b.getNumSamples()));
        }
        return peak;
    };

    setMode (p.from);
    // The result is dropped: these 100 blocks, one second, only let the filter settle after it was
    // engaged.
    peakOver (100);
    const auto before = peakOver (10);

    setMode (p.to);
    // Measuring starts with the first block after the switch. Ten blocks are 4800 samples, of
    // which the crossfade takes the first 960.
    const auto during = peakOver (10); // the 20 ms crossfade and what follows it
    peakOver (90);
    const auto after = peakOver (10);

    const auto louder = juce::jmax (before, after);
    // 1 dB is a factor of about 1.122. A leak of the dry tone would go far past it: for the
    // high-pass at 0.25 x cutoff the settled peaks are about 0.031 with one stage and 0.002 with
    // two, against 0.5 for the dry tone.
    EXPECT_LE (during, louder * juce::Decibels::decibelsToGain (1.0f))
        << "settled " << before << " before and " << after << " after, " << during << " during";
}

// Two filters, three ratios and both directions make 12 cases. A ratio of 0.25 lies in the
// high-pass's stop band and in the low-pass's pass band, and 4.0 the other way round.
INSTANTIATE_TEST_SUITE_P (Table, DigitalFilterBlockSlopeSwitch, ::testing::ValuesIn ([] {
                              std::vector<SlopeSwitchCase> cases;
                              for (bool highPass : { true, false })
                                  for (double ratio : { 0.25, 1.0, 4.0 })
                                      for (auto [from, to] : { std::pair { 2, 1 }, std::pair { 1, 2 } })
                                          cases.push_back ({ highPass, ratio, from, to });
                              return cases;
                          }()));

// One infinite or NaN sample must not leave a stage's state poisoned: the next
// block would turn it into NaN from its first sample on.
TEST (DigitalFilterBlock, ANonFiniteLastSampleDoesNotReachTheNextBlocks)
{
    // The last row swaps both modes for the block that gets the bad sample. Its 512 samples lie
    // within the 960 of the fade, so the stages are hit while the block is ramping.
    const struct
    {
        const char* name;
        int hpfMode, lpfMode;
        bool switchInBlock;
    } cases[] = {
        { "high-pass 24 dB/oct", 2, 0, false },
        { "low-pass 12 dB/oct", 0, 1, false },
        { "both, while switching", 1, 2, true },
    };

    for (const auto& c : cases)
    {
        for (float bad : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN() })
        {
            // A fresh block for each bad value, so that no case inherits state from the one
            // before.
            DigitalFilterBlock block;
            block.prepare (48000.0, 2, blockSize);
            block.setHpfCutoff (200.0);
            block.setLpfCutoff (5000.0);
            block.setHpfMode (c.hpfMode);
            block.setLpfMode (c.lpfMode);
            block.markChanged();

            juce::AudioBuffer<float> b (2, blockSize);
            int64_t phase = 0;
            for (int n = 0; n < 10; ++n)
            {
                fillSine (b, 440.0, 48000.0, phase);
                block.process (b);
            }

            if (c.switchInBlock)
            {
                block.setHpfMode (2);
                block.setLpfMode (1);
                block.markChanged();
            }

            fillSine (b, 440.0, 48000.0, phase);
            // On the last sample nothing later in this block can show the damage; what is left of
            // it can only sit in the filter state that the next block starts from.
            b.setSample (0, blockSize - 1, bad);
            block.process (b);

            // Counting starts after the block that held the bad sample, whose own output is not
            // checked. All 20 blocks that follow count, so a state that goes bad late shows up
            // too.
            int nonFinite = 0;
            for (int n = 0; n < 20; ++n)
            {
                fillSine (b, 440.0, 48000.0, phase);
                block.process (b);
                for (int i = 0; i < blockSize; ++i)
                    nonFinite += std::isfinite (b.getSample (0, i)) ? 0 : 1;
            }

            EXPECT_EQ (nonFinite, 0) << c.name << ", " << bad << " last";
        }
    }
}

TEST (DigitalFilterBlock, SteadyFormEqualsJuceStagesRunOneAfterAnother)
{
    // One channel runs alone, two run side by side: both must give the
    // samples of JUCE's stages run over the buffer one after another.
    for (int channels : { 1, 2 })
    {
        DigitalFilterBlock block;
        block.prepare (48000.0, channels, blockSize);
        block.setHpfCutoff (80.0);
        block.setHpfMode (2);
        block.setLpfCutoff (6000.0);
        block.setLpfMode (1);
        block.markChanged();

        juce::Random rng (3);
        juce::AudioBuffer<float> b (channels, blockSize);
        // Lets the fades finish. The forms asserted next are the steady ones, which are what the
        // plain stages below can be compared with.
        for (int n = 0; n < 4; ++n)
        {
            noise (b, rng);
            block.process (b);
        }
        ASSERT_EQ (block.getForm (DigitalFilterBlock::highPass, 0), DigitalFilterBlock::Form::twoStages);
        ASSERT_EQ (block.getForm (DigitalFilterBlock::lowPass, 0), DigitalFilterBlock::Form::oneStage);

        // Reference: plain JUCE stages with the settled cutoffs and fresh state,
        // against the block after a state reset through a fresh prepare.
        block.prepare (48000.0, channels, blockSize);
        using Stage = juce::dsp::StateVariableTPTFilter<double>;
        // No setter follows the second prepare, so it must keep the targets and start right at
        // them: a glide in the first block would already break the match.
        Stage h1, h2, l1;
        for (auto* s : { &h1, &h2, &l1 })
        {
            s->prepare ({ 48000.0, (juce::uint32) blockSize, (juce::uint32) channels });
            // A resonance of 1 / sqrt (2) makes each stage a second-order Butterworth, 3.01 dB
            // down at its cutoff.
            s->setResonance (1.0 / std::sqrt (2.0));
        }
        h1.setType (Stage::Type::highpass);
        h2.setType (Stage::Type::highpass);
        l1.setType (Stage::Type::lowpass);
        h1.setCutoffFrequency (80.0);
        h2.setCutoffFrequency (80.0);
        l1.setCutoffFrequency (6000.0);

        for (int n = 0; n < 3; ++n)
        {
            noise (b, rng);
            juce::AudioBuffer<float> expected;
            // Copied before the block overwrites b, so that both sides filter the same noise.
            expected.makeCopyOf (b);
            juce::dsp::AudioBlock<float> ab (expected);
            juce::dsp::ProcessContextReplacing<float> ctx (ab);
            // The stages compute in double but the context is float, so the output of each is
            // rounded to float before the next one reads it. To match bit for bit, the block has
            // to round at the same points and keep this order, both high-pass stages and then the
            // low-pass.
            h1.process (ctx);
            h2.process (ctx);
            l1.process (ctx);
            // Sets very small state values to zero. The state carries over into the next block, so
            // this is part of the reference result.
            for (auto* s : { &h1, &h2, &l1 }) s->snapToZero();

            block.process (b);
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ (0, std::memcmp (expected.getReadPointer (c), b.getReadPointer (c), sizeof (float) * blockSize))
                    << channels << " channel(s), block " << n << ", channel " << c;
        }
    }
}

TEST (DigitalFilterBlock, StaysFiniteForEveryCutoffAtCommonRates)
{
    // Cutoffs the mappings can produce, up to the high-boost audition's 54 kHz,
    // and the construction target of 22 kHz, which lies above 22.05 kHz / 2.
    const double cutoffs[] = { 1.0e-6, 10.0, 250.0, 20000.0, 22000.0, 32000.0, 54250.0 };

    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0 })
    {
        for (int mode : { 1, 2 })
        {
            DigitalFilterBlock block;
            block.prepare (rate, 2, blockSize);
            juce::Random rng (11);
            juce::AudioBuffer<float> b (2, blockSize);
            float peak = 0.0f;

            // All 49 pairs of cutoffs go through one block without a reset, so state from one pair
            // carries into the next and the glides also pass through the values between those
            // listed.
            for (double hp : cutoffs)
            {
                for (double lp : cutoffs)
                {
                    block.setHpfCutoff (hp);
                    block.setHpfMode (mode);
                    block.setLpfCutoff (lp);
                    // Gives the low-pass the other slope, 2 with 1 and then 1 with 2, so neither
                    // filter is off in this test.
                    block.setLpfMode (3 - mode);
                    block.markChanged();

                    // Three blocks are 1536 samples, longer than 20 ms at each of the rates (960
                    // at 48 kHz), so each pair is reached and then held for a while.
                    for (int n = 0; n < 3; ++n)
                    {
                        noise (b, rng);
                        block.process (b);
                        for (int c = 0; c < 2; ++c)
                            peak = juce::jmax (peak, b.getMagnitude (c, 0, blockSize));
                    }
                }
            }

            EXPECT_TRUE (std::isfinite (peak)) << rate << " mode " << mode;
            EXPECT_LT (peak, 8.0f) << rate << " mode " << mode;
        }
    }
}

TEST (DigitalFilterBlock, SettersBeforePrepareAndBeyondPreparedChannelsChangeNothing)
{
    DigitalFilterBlock block;
    block.setHpfCutoff (500.0);
    block.setLpfMode (2);
    block.markChanged();
    EXPECT_EQ (block.getNumChannels(), 0);

    block.prepare (48000.0, 1, blockSize);
    // The 500 Hz and the mode 2 set before prepare are dropped, not kept for later: the targets
    // are still the starting values.
    EXPECT_EQ (block.getTargetCutoff (DigitalFilterBlock::highPass, 0), 10.0);
    EXPECT_EQ (block.getTargetMode (DigitalFilterBlock::lowPass, 0), 0);

    // A target can be read back right after its setter, before markChanged.
    block.setHpfCutoff (500.0);
    EXPECT_EQ (block.getTargetCutoff (DigitalFilterBlock::highPass, 0), 500.0);
    EXPECT_EQ (block.getTargetCutoff (DigitalFilterBlock::highPass, 1), 10.0); // channel 1 not prepared

    // More channels asked for than the block keeps: two at most, and a
    // three-channel buffer leaves its third channel alone.
    block.prepare (48000.0, 6, blockSize);
    EXPECT_EQ (block.getNumChannels(), 2);
    block.setHpfCutoff (500.0);
    block.setHpfMode (2);
    block.markChanged();
    juce::AudioBuffer<float> b (3, blockSize);
    juce::Random rng (5);
    noise (b, rng);
    juce::AudioBuffer<float> copy;
    copy.makeCopyOf (b);
    block.process (b);
    EXPECT_EQ (0, std::memcmp (copy.getReadPointer (2), b.getReadPointer (2), sizeof (float) * blockSize));
    // A changed channel 1 shows that the block did run, so the untouched channel 2 is not just the
    // result of nothing being processed.
    EXPECT_NE (0, std::memcmp (copy.getReadPointer (1), b.getReadPointer (1), sizeof (float) * blockSize));
}

TEST (DigitalFilterBlock, ProcessingNeverAllocates)
{
    DigitalFilterBlock block;
    block.prepare (48000.0, 2, blockSize);
    juce::AudioBuffer<float> b (2, blockSize);
    juce::Random rng (1);
    std::size_t allocations = 0;

    for (int n = 0; n < 60; ++n)
    {
        // New targets come with each fifth block. At n = 5, 10 and 15 the high-pass modes are 2,
        // 1, 0 and the low-pass modes 1, 2, 0, so switching on, changing slope, switching off and
        // gliding all occur. Five blocks are 2560 samples, long enough for the steady forms to run
        // as well.
        if (n % 5 == 0)
        {
            block.setHpfCutoff (20.0 + n * 3);
            block.setHpfMode (n % 3);
            block.setLpfCutoff (20000.0 - n * 100);
            block.setLpfMode ((n / 5) % 3);
            block.markChanged();
        }

        noise (b, rng);
        // Created after the setters and the noise and gone at the end of each round, so only
        // process is counted.
        ScopedAllocationCounter counter;
        block.process (b);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}
