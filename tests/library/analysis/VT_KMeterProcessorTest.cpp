/*
 * Drives the K-weighted meter with known signals and checks its two output windows, the plain one
 * and the weighted one. The tests call prepare(), push blocks and let process() take the queued
 * samples on, one hop for each call that returns true, before they read the buffers. The weighted
 * window is compared with a separate filter run over the whole signal, watched with the weighting
 * switched off, and checked again after a non-finite sample went through.
 */
#include "library/analysis/VT_KMeterProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <array>
#include <vector>

using namespace juce;

TEST (KMeterProcessor, TheKResultIsTheNewestWindowOfTheWholeSignalWeightedInOneRun)
{
    for (auto rate : { 48000.0, 22050.0 })
    {
        VT_KMeterProcessor meter;
        meter.prepare (rate, 700, 2);
        const auto length = meter.getWindowLength();
        const auto hop = meter.getHopSize();
        const auto total = 2 * length + 3 * hop;

        std::array<std::vector<float>, 2> signal;
        KWeightingFilter reference[2];
        for (size_t ch = 0; ch < 2; ++ch)
        {
            signal[ch].resize ((size_t) total);
            // Channel 1 runs at twice the frequency of channel 0, so swapped channels would fail
            // the comparison.
            for (int i = 0; i < total; ++i)
                signal[ch][(size_t) i] = (float) std::sin (0.01 * i * (double) (ch + 1)) * 0.5f;
            reference[ch].setSampleRate (rate);
        }

        auto weighted = signal;
        for (size_t ch = 0; ch < 2; ++ch)
            reference[ch].processBlock (weighted[ch].data(), total);

        int pushed = 0, consumed = 0;
        // None of the sizes exceeds the 700 given to prepare(). Being uneven, they make the filter
        // carry its state over differently spaced block edges.
        const int sizes[] = { 700, 13, 333 };

        for (int b = 0; pushed < total; ++b)
        {
            const auto n = jmin (sizes[b % 3], total - pushed);
            AudioBuffer<float> block (2, n);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, signal[(size_t) ch].data() + pushed, n);
            meter.push (block);
            pushed += n;

            // Looped because a push may complete several hops or none.
            while (meter.process())
                consumed += hop;
        }

        // With fewer samples consumed, the index below would go negative and wrap in the cast to
        // size_t.
        ASSERT_GE (consumed, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; i += 97)
            {
                // The window ends at sample consumed - 1, so index 0 is the sample that lies
                // length places before the end of the consumed signal.
                const auto t = (size_t) (consumed - length + i);
                ASSERT_EQ (meter.getKOutputBuffer().getSample (ch, i), weighted[(size_t) ch][t]) << rate << " Hz, channel " << ch << ", index " << i;
                ASSERT_EQ (meter.getOutputBuffer().getSample (ch, i), signal[(size_t) ch][t]) << rate << " Hz, channel " << ch << ", index " << i;
            }
    }
}

TEST (KMeterProcessor, WithoutKWeightingOnlyThePlainResultMoves)
{
    VT_KMeterProcessor meter;
    meter.setKWeightingEnabled (false);
    meter.prepare (48000, 800, 1);
    AudioBuffer<float> block (1, 800);
    block.clear();
    block.setSample (0, 10, 1.0f);
    meter.push (block);

    ASSERT_TRUE (meter.process());
    // hasBeenCleared() reads the buffer's flag, not its samples: any write access resets it, so a
    // set flag means nothing was written.
    EXPECT_FALSE (meter.getOutputBuffer().hasBeenCleared());
    EXPECT_TRUE (meter.getKOutputBuffer().hasBeenCleared());
}

// The filter state runs on across blocks and even across prepare: one bad
// sample must not leave the K result NaN for the life of the meter.
TEST (KMeterProcessor, ANonFiniteSampleLeavesTheKResultOnceItsWindowHasPassed)
{
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        VT_KMeterProcessor meter;
        meter.prepare (48000, 800, 2);

        AudioBuffer<float> block (2, 800);
        int t = 0;
        auto pushSine = [&] (int blocks) {
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < 800; ++i, ++t)
                    for (int ch = 0; ch < 2; ++ch)
                        block.setSample (ch, i, 0.5f * (float) std::sin (0.05 * t));
                meter.push (block);
                while (meter.process())
                {}
            }
        };

        pushSine (4);
        // The block still holds the last sine; only its final sample is replaced, so the filter
        // enters the next block straight from the bad value.
        block.setSample (0, 799, bad);
        meter.push (block);
        while (meter.process())
        {}

        meter.prepare (48000, 800, 2);
        pushSine (2 * meter.getNumWindows());

        const auto& k = meter.getKOutputBuffer();
        for (int ch = 0; ch < 2; ++ch)
        {
            int nonFinite = 0;
            float peak = 0.0f;
            for (int i = 0; i < k.getNumSamples(); ++i)
            {
                const auto v = k.getSample (ch, i);
                nonFinite += std::isfinite (v) ? 0 : 1;
                peak = std::isfinite (v) ? jmax (peak, std::abs (v)) : peak;
            }

            EXPECT_EQ (nonFinite, 0) << bad << ", channel " << ch;
            // Guards against a result that is finite only because it is silent; the sine pushed
            // has an amplitude of 0.5.
            EXPECT_GT (peak, 0.1f) << bad << ", channel " << ch;
        }
    }
}
