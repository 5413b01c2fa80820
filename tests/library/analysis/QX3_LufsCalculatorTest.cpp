/*
 * Feeds synthetic sine programmes, silence and broken samples to the loudness calculator and
 * compares its readings with figures that can be worked out by hand. Programme::run does the work
 * for most level tests: it prepares the calculator, pushes blocks and calls pollFifo on the test's
 * own thread, so the results do not depend on timing. Other tests drive prepare, push and pollFifo
 * directly, with a FakeClock where time matters, and the last one lets the real thread do the
 * polling.
 */
#include "library/analysis/QX3_LufsCalculator.h"
#include "support/FakeClock.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

using juce::AudioBuffer;
using juce::QX3_LufsCalculator;

namespace
{
/** A stretch of 1 kHz sine, with its peak level in dBFS per channel. */
struct Segment
{
    // One level per channel. The first segment sets the channel count, so the others need at least
    // as many levels.
    std::vector<double> levelsDb;
    double seconds;
};

/** Feeds a programme through the calculator in hop-sized pushes, polling
    after each, as the thread would; afterStep sees every step. */
struct Programme
{
    double rate = 48000;
    std::vector<Segment> segments;

    void run (QX3_LufsCalculator& calc, const std::function<void (double seconds)>& afterStep = {}) const
    {
        const auto channels = (int) segments.front().levelsDb.size();
        // A failed ASSERT leaves run only, not the test that called it.
        ASSERT_TRUE (calc.prepare (rate, 4800, channels));
        const auto hop = calc.getHopSize();
        // Counts samples across all segments, so the sine keeps its phase when the level changes.
        juce::int64 t = 0;

        for (const auto& seg : segments)
        {
            std::vector<float> gains;
            for (auto db : seg.levelsDb)
                gains.push_back ((float) std::pow (10.0, db / 20.0));

            const auto end = t + (juce::int64) std::llround (seg.seconds * rate);
            AudioBuffer<float> block (channels, hop);

            while (t < end)
            {
                const auto n = (int) std::min<juce::int64> (hop, end - t);
                // The last push of a segment may be shorter than a hop: 1.34 s at 48 kHz is 64320
                // samples, 13 hops of 4800 and a rest of 1920.
                block.setSize (channels, n, false, false, true);

                for (int i = 0; i < n; ++i)
                {
                    const auto s = std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (t + i) / rate);
                    for (int ch = 0; ch < channels; ++ch)
                        block.setSample (ch, i, (float) s * gains[(size_t) ch]);
                }

                calc.push (block);
                t += n;

                // A short push may leave the hop unfinished; then nothing is measured and
                // afterStep is not called.
                if (calc.pollFifo() > 0 && afterStep)
                    afterStep ((double) t / rate);
            }
        }
    }
};

Programme stereo (std::vector<std::pair<double, double>> levelsAndSeconds, double rate = 48000)
{
    Programme p;
    p.rate = rate;
    // Both channels get the same level, which makes the loudness in LUFS come out almost equal to
    // the peak level in dBFS.
    for (auto [db, s] : levelsAndSeconds)
        p.segments.push_back ({ { db, db }, s });
    return p;
}

struct LoudnessCase
{
    const char* name;
    Programme programme;
    float integrated;
    float tolerance;

    friend std::ostream& operator<< (std::ostream& os, const LoudnessCase& c) { return os << c.name; }
};

class IntegratedLoudness : public ::testing::TestWithParam<LoudnessCase>
{};

struct RangeCase
{
    const char* name;
    Programme programme;
    float range;

    friend std::ostream& operator<< (std::ostream& os, const RangeCase& c) { return os << c.name; }
};

class LoudnessRange : public ::testing::TestWithParam<RangeCase>
{};
}

TEST_P (IntegratedLoudness, MatchesTheReferenceFigure)
{
    QX3_LufsCalculator calc;
    GetParam().programme.run (calc);
    EXPECT_NEAR (calc.getIntegratedLufs(), GetParam().integrated, GetParam().tolerance);
}

// In the case of the quiet ends, the mean of all blocks would be about -24.2; the relative gate 10
// below it, near -34.2, drops the -36 parts and leaves -23. The five channels would sum to about
// -23.4 without surround weights, outside the tolerance. In the last case the -71 part would pull
// the figure to about -64.5 if it counted; the blocks across the change of level bring it slightly
// under -62.
INSTANTIATE_TEST_SUITE_P (Programmes, IntegratedLoudness, ::testing::Values (LoudnessCase { "steady -23 dBFS", stereo ({ { -23, 20 } }), -23.0f, 0.1f }, LoudnessCase { "steady -33 dBFS", stereo ({ { -33, 20 } }), -33.0f, 0.1f }, LoudnessCase { "steady -23 dBFS at 44.1 kHz", stereo ({ { -23, 20 } }, 44100), -23.0f, 0.1f }, LoudnessCase { "relative gate drops the quiet ends", stereo ({ { -36, 10 }, { -23, 60 }, { -36, 10 } }), -23.0f, 0.1f }, LoudnessCase { "absolute and relative gates", stereo ({ { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }), -23.0f, 0.1f }, LoudnessCase { "loud middle", stereo ({ { -26, 20 }, { -20, 20.1 }, { -26, 20 } }), -23.0f, 0.1f }, LoudnessCase { "five channels with surround weights", Programme { 48000, { Segment { { -28, -28, -24, -30, -30 }, 20 } } }, -23.0f, 0.1f },
                                                                             // Blocks under -70 LUFS never count, although the relative gate lies below them.
                                                                             LoudnessCase { "-71 dBFS is under the absolute gate", stereo ({ { -62, 10 }, { -71, 10 } }), -62.05f, 0.05f }));

TEST_P (LoudnessRange, MatchesTheReferenceFigure)
{
    QX3_LufsCalculator calc;
    GetParam().programme.run (calc);
    EXPECT_NEAR (calc.getLoudnessRange(), GetParam().range, 1.0f);
}

// The range is the distance between the quiet and loud levels that pass the gates. In the last
// case the mean is near -26.7, so a gate 20 below it drops the -50 parts, and -35 to -20 leaves
// 15. With -40 / -20 the mean is near -23 and the -40 part stays in.
INSTANTIATE_TEST_SUITE_P (Programmes, LoudnessRange, ::testing::Values (RangeCase { "-20 / -30", stereo ({ { -20, 20 }, { -30, 20 } }), 10.0f }, RangeCase { "-20 / -15", stereo ({ { -20, 20 }, { -15, 20 } }), 5.0f }, RangeCase { "-40 / -20", stereo ({ { -40, 20 }, { -20, 20 } }), 20.0f }, RangeCase { "-50 / -35 / -20 / -35 / -50", stereo ({ { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }), 15.0f }));

TEST (LufsCalculator, ASteadyToneReadsTheSameOnEveryScaleAndHasNoRange)
{
    QX3_LufsCalculator calc;
    stereo ({ { -23, 20 } }).run (calc);

    // Each channel's sine has half its peak squared as power, so two channels add up to the peak
    // squared, -23 dB. The filter adds 0.698 dB at 1 kHz and the loudness formula takes off 0.691,
    // which gives about -22.99.
    EXPECT_NEAR (calc.getMomentaryLufs(), -22.99f, 0.02f);
    EXPECT_NEAR (calc.getShortTermLufs(), -22.99f, 0.02f);
    EXPECT_NEAR (calc.getIntegratedLufs(), -22.99f, 0.02f);
    EXPECT_EQ (calc.getLoudnessRange(), 0.0f) << "the tone's ramp-up is never counted";
}

TEST (LufsCalculator, ShortTermFollowsAThreeSecondWindowAtEveryStep)
{
    // 1.34 s at -20 and 1.66 s at -30 dBFS repeat every 3 s: every 3 s window
    // holds one period, so the short-term loudness stays put.
    std::vector<std::pair<double, double>> levels;
    for (int i = 0; i < 20; ++i)
    {
        levels.push_back ({ -20, 1.34 });
        levels.push_back ({ -30, 1.66 });
    }

    QX3_LufsCalculator calc;
    int checked = 0;
    stereo (levels).run (calc, [&] (double seconds) {
        // Before 3 s the window is not yet full of tone and reads low.
        if (seconds < 3.0)
            return;

        ++checked;
        // One period has the mean power (1.34 * 0.01 + 1.66 * 0.001) / 3, about 0.00502, which is
        // -23 dB.
        EXPECT_NEAR (calc.getShortTermLufs(), -23.0f, 0.1f) << "at " << seconds << " s";
    });

    // The 60 s make 600 steps, some 570 of them past 3 s; the count shows that the callback really
    // ran.
    EXPECT_GT (checked, 500);
}

TEST (LufsCalculator, SilenceReadsTheFloors)
{
    QX3_LufsCalculator calc;
    ASSERT_TRUE (calc.prepare (48000, 512, 2));
    AudioBuffer<float> silence (2, 4800);
    silence.clear();

    // 50 pushes of 0.1 s make 5 s, longer than the short-term window.
    for (int i = 0; i < 50; ++i)
    {
        calc.push (silence);
        calc.pollFifo();
    }

    EXPECT_EQ (calc.getMomentaryLufs(), -300.0f);
    EXPECT_EQ (calc.getShortTermLufs(), -300.0f);
    EXPECT_EQ (calc.getIntegratedLufs(), -300.0f);
    // -1 stands for no range at all, unlike the 0 that a steady tone gives.
    EXPECT_EQ (calc.getLoudnessRange(), -1.0f);
}

TEST (LufsCalculator, EveryReadyHopIsMeasuredInOneWakeUp)
{
    FakeClock now { 0 };
    QX3_LufsCalculator calc;
    calc.setClock (now);
    ASSERT_TRUE (calc.prepare (48000, 48000, 1));
    AudioBuffer<float> block (1, 48000);
    block.clear();
    block.setSample (0, 0, 0.5f);

    calc.push (block);
    now.set (5);
    // One second holds ten hops of 4800 samples; a single poll must take them all, so the next
    // finds none.
    EXPECT_EQ (calc.pollFifo(), 10);
    EXPECT_EQ (calc.pollFifo(), 0);
}

TEST (LufsCalculator, TimeWithoutDataGrowsWithTheClockUntilTheNextStep)
{
    FakeClock now { 1000 };
    QX3_LufsCalculator calc;
    calc.setClock (now);
    ASSERT_TRUE (calc.prepare (48000, 4800, 1));

    now.advance (100);
    calc.pollFifo();
    now.advance (250);
    calc.pollFifo();
    // The waits of both empty polls add up, 100 + 250 ms; the poll below that measures a hop sets
    // the time back to zero.
    EXPECT_DOUBLE_EQ (calc.getMsWithoutData(), 350.0);

    AudioBuffer<float> block (1, 4800);
    block.clear();
    calc.push (block);
    now.advance (100);
    EXPECT_EQ (calc.pollFifo(), 1);
    EXPECT_EQ (calc.getMsWithoutData(), 0.0);
}

TEST (LufsCalculator, LimitCountersCountShortTermValuesOutsideTheLimits)
{
    QX3_LufsCalculator calc;
    calc.setLimitCounting (true, -25.0, -21.0);
    // 10 s at -20 dBFS (-20 LUFS), then 10 s at -28. Counted from the signal:
    // above -21 while the 3 s window holds at least 24 loud steps (steps 24 to
    // 100) and at most 7 quiet ones (7 more); below -25 while it holds up to 9
    // loud steps (9) or at least 25 quiet ones (76). The relative gate stays
    // near -30 LUFS, under all of them.
    stereo ({ { -20, 10 }, { -28, 10 } }).run (calc);

    // Steps 24 to 100 are 77, and 7 more make 84; below the limit it is 9 + 76 = 85. The
    // thresholds follow from the window's 30 steps: 24 loud ones and 6 empty read about -20.97,
    // just over -21, while 23 would read about -21.15.
    EXPECT_EQ (calc.getAboveLimitCount(), 84);
    EXPECT_EQ (calc.getBelowLimitCount(), 85);
}

TEST (LufsCalculator, PrepareRefusesWhatItCannotMeasure)
{
    const struct
    {
        double rate;
        int channels;
        bool accepted;
    } cases[] = {
        // clang-format off
        { 48000, 0, false },
        { 48000, 6, false },
        { std::nan (""), 2, false },
        { 4, 2, false },
        { 3000, 2, false },     // the K-weighting's redesign is unstable here
        { 7999, 2, false },
        { 768001, 2, false },
        { 8000, 2, true },
        { 768000, 2, true },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        // A refused prepare leaves a fresh calculator idle.
        QX3_LufsCalculator calc;
        EXPECT_EQ (calc.prepare (c.rate, 512, c.channels), c.accepted) << c.rate << " Hz, " << c.channels << " channels";
        // The rate is converted only for accepted cases, so the NaN never reaches roundToInt.
        EXPECT_EQ (calc.getHopSize(), c.accepted ? juce::roundToInt (c.rate / 10) : 0) << c.rate << " Hz";

        AudioBuffer<float> tone (2, 4800);
        for (int i = 0; i < 4800; ++i)
            tone.setSample (0, i, 0.5f), tone.setSample (1, i, 0.5f);
        calc.push (tone);
        // 4800 samples fill six hops at 8 kHz and one at 48 kHz, but not the 76800-sample hop at
        // 768 kHz, so that accepted case measures nothing yet.
        EXPECT_EQ (calc.pollFifo() > 0, c.accepted && c.rate <= 48000) << c.rate << " Hz";
    }

    QX3_LufsCalculator calc;
    ASSERT_TRUE (calc.prepare (48000, 512, 5));
    EXPECT_FALSE (calc.prepare (4, 512, 2));
    EXPECT_EQ (calc.getHopSize(), 4800) << "a refused prepare changes nothing";
}

TEST (LufsCalculator, TheLowestRateMeasuresATone)
{
    QX3_LufsCalculator calc;
    stereo ({ { -23, 10 } }, 8000).run (calc);

    // The tolerance is wider than at 48 kHz.
    EXPECT_NEAR (calc.getMomentaryLufs(), -23.0f, 0.3f);
    EXPECT_NEAR (calc.getIntegratedLufs(), -23.0f, 0.3f);
}

// One sample a signal can hold but a loudness cannot: the readings go on.
TEST (LufsCalculator, ANonFiniteSampleCountsAsSilenceForItsHop)
{
    const struct
    {
        const char* name;
        float value;
    } cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+Inf", std::numeric_limits<float>::infinity() },
        { "-Inf", -std::numeric_limits<float>::infinity() },
    };

    for (const auto& c : cases)
    {
        QX3_LufsCalculator calc;
        auto programme = stereo ({ { -23, 8 } });
        int steps = 0;

        // The bad sample goes into the FIFO after 4 s of tone.
        programme.run (calc, [&] (double seconds) {
            // Step 40 ends at 4 s. The extra sample lands in the following hop and shifts later
            // hops by one sample; the callback does not poll, so run's next push completes that
            // hop.
            if (++steps != 40)
                return;

            AudioBuffer<float> bad (2, 1);
            bad.setSample (0, 0, c.value);
            bad.setSample (1, 0, 0.0f);
            calc.push (bad);
            juce::ignoreUnused (seconds);
        });

        // 4 s of tone after it: the momentary and short-term windows hold tone only.
        EXPECT_NEAR (calc.getMomentaryLufs(), -22.99f, 0.05f) << c.name;
        EXPECT_NEAR (calc.getShortTermLufs(), -22.99f, 0.05f) << c.name;
        // The silenced hop stays in the integrated figure for good, hence a wider tolerance than
        // for the two sliding windows.
        EXPECT_NEAR (calc.getIntegratedLufs(), -23.0f, 0.2f) << c.name;
        EXPECT_TRUE (std::isfinite (calc.getLoudnessRange()) && calc.getLoudnessRange() < 5.0f)
            << c.name << ": range " << calc.getLoudnessRange();
    }
}

// -23.05 lies half way between two tenths and goes to the upper one, -230. Values too large for
// the scale stop at its ends, and NaN goes to the lower end, so it ranks with silence.
TEST (LufsCalculator, LoudnessOfAnyPowerHasATenthsFigure)
{
    const struct
    {
        double lufs;
        int tenths;
    } cases[] = {
        { -23.05, -230 },
        { std::nan (""), -1000000 },
        { -std::numeric_limits<double>::infinity(), -1000000 },
        { std::numeric_limits<double>::infinity(), 1000000 },
        { 1.0e300, 1000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QX3_LufsCalculator::tenthsOf (c.lufs), c.tenths) << c.lufs;

    EXPECT_EQ (QX3_LufsCalculator::loudnessOf (std::nan ("")), QX3_LufsCalculator::loudnessOf (0.0));
}

TEST (LufsCalculator, ContainersGateAndBinBlocks)
{
    using Container = QX3_LufsCalculator::IntegratedLufsContainer;
    // The inverse of the loudness formula, for asking for a block by its LUFS value.
    const auto powerOf = [] (double lufs) { return std::pow (10.0, (lufs + 0.691) / 10.0); };

    // This power is the one whose loudness is exactly -300, so the floor and zero power must give
    // the same tenths.
    EXPECT_EQ (QX3_LufsCalculator::tenthsOf (QX3_LufsCalculator::loudnessOf (1.1724653045822945e-30)), -3000);
    EXPECT_EQ (QX3_LufsCalculator::tenthsOf (QX3_LufsCalculator::loudnessOf (0.0)), -3000);

    Container c;
    // Gates are in tenths of a LUFS: -700 is -70 LUFS.
    c.reset (-700);
    EXPECT_EQ (c.addBlock (powerOf (-80)), -300.0);
    EXPECT_EQ (c.gatedPowerSum, 0.0) << "a block under the absolute gate is not summed";

    for (int i = 0; i < 10; ++i)
        c.addBlock (powerOf (-23.04));
    // The block at -80 is gated out, so the result is that of the ten before it. -23.04 falls into
    // the bin of -230 tenths and reads as -23.0, not -23.04.
    EXPECT_NEAR (c.addBlock (powerOf (-80)), -23.0, 1e-5) << "one bin reads its own loudness";
    // The gate sits 100 tenths under the -230 of the gated mean.
    EXPECT_EQ (c.relativeGate, -330);
}

TEST (LufsCalculator, TheWriterAllocatesNothingAndTakesNoLock)
{
    QX3_LufsCalculator calc;
    ASSERT_TRUE (calc.prepare (48000, 512, 2));
    AudioBuffer<float> block (2, 512), mono (1, 512);
    block.clear();
    block.setSample (0, 1, 0.5f);
    mono.clear();

    // The counters start after the buffers exist, so only the two pushes are counted. The mono
    // block has fewer channels than were prepared, and that path must be as free of allocation as
    // the normal one.
    ScopedAllocationCounter allocations;
    ScopedLockCounter locks;
    calc.push (block);
    calc.push (mono);

    EXPECT_EQ (allocations.getCount(), 0u);
    if (ScopedLockCounter::isAvailable())
    {
        EXPECT_EQ (locks.getCount(), 0u);
    }
}

TEST (LufsCalculator, TheRunningThreadMeasuresAndStopsWhenDestroyed)
{
    auto calc = std::make_unique<QX3_LufsCalculator>();
    ASSERT_TRUE (calc->prepare (48000, 4800, 1));
    calc->startThread();

    AudioBuffer<float> block (1, 4800);
    for (int i = 0; i < 4800; ++i)
        block.setSample (0, i, 0.1f * (float) std::sin (i * 0.13));

    for (int i = 0; i < 10; ++i)
        calc->push (block);
    // Prompts the thread to look at the FIFO after the pushes.
    calc->wake();

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000;
    // Waits for a first reading above the floor, at most 5 s, so a thread that never measures
    // fails the check below instead of hanging the test.
    while (calc->getMomentaryLufs() == -300.0f && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::yield();

    // The reading may come while the window is only partly filled, so the limit is far below the
    // tone's own level of about -23 LUFS.
    EXPECT_GT (calc->getMomentaryLufs(), -40.0f);
    // Destroys the calculator while its thread is still running; the test ends only if the
    // destructor returns.
    calc.reset();
}
