/*
 * Feeds an oscilloscope view by hand and checks what it computes, draws and switches. A block goes
 * into the source, frameStep() makes the view take it up, and the tests then read its values, its
 * trace or an image painted from it. Other tests cover the source's flags as the view is hidden
 * and shown, the line scale taken from an enclosing editor, and the spark overlay with its
 * particles, which run on a fake clock or on explicit time steps.
 */
#include "library/analysis/VT_OscVisualisation.h"
#include "support/FakeClock.h"
#include "support/BareEditorHost.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <limits>

using namespace juce;

namespace
{
const Colour background { 0xff202020 }, traceColour { 0xff00ff00 };

/** A running oscilloscope of 200 x 100 fed by hand. */
struct Scope
{
    // Declared before the view, which is built on it, so it is also destroyed after it.
    OscilloscopeSource source;
    VT_OscVisualisation view;

    explicit Scope (int blockSize = 512, bool sparks = false)
        : source (blockSize, 4 * blockSize), view (source, sparks, false)
    {
        view.setColours (background, traceColour);
        view.setBounds (0, 0, 200, 100);
        view.setVisible (true);
        view.setActive (true);
    }

    // Pushes exactly one block and steps the view on the calling thread, so the new values can be
    // read as soon as this returns.
    void feed (const std::function<float (int)>& sample)
    {
        AudioBuffer<float> block (1, source.blockSize);
        for (int i = 0; i < source.blockSize; ++i)
            block.setSample (0, i, sample (i));
        source.push (block);
        view.frameStep();
    }
};

Image paintOf (Component& c)
{
    Image image (Image::ARGB, c.getWidth(), c.getHeight(), true);
    Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}
}

TEST (OscVisualisation, EachPointIsTheLargerExtremeOfItsStretch)
{
    struct Case
    {
        int blockSize;
        int point;
        int firstSample;
        int samples;
    };

    // The view has 100 points, so a block of 512 gives 5.12 samples to each: point 37 starts near
    // 189.44 and covers samples 189 to 193. A block of 150 gives 1.5 to each, yet a stretch covers
    // two samples, so neighbours can share one.
    for (auto c : { Case { 512, 1, 5, 5 }, Case { 512, 37, 189, 5 }, Case { 512, 99, 507, 5 },
                    Case { 150, 3, 4, 2 }, Case { 150, 99, 148, 2 } })
    {
        Scope s (c.blockSize);
        // Small values everywhere, then the stretch's own pair: -(point + 1)
        // at its first sample and point + 0.5 at its last.
        s.feed ([&] (int i) {
            if (i == c.firstSample) return -(float) (c.point + 1);
            if (i == c.firstSample + c.samples - 1) return (float) c.point + 0.5f;
            return 0.001f;
        });

        // The value with the larger magnitude wins and keeps its sign: for point 37 the pair is
        // -38 and 37.5, and -38 is expected.
        EXPECT_EQ (s.view.getValues()[(size_t) c.point], -(float) (c.point + 1))
            << "block " << c.blockSize << ", point " << c.point;
        if (c.blockSize == 512) // stretches of 5.12 samples do not overlap
        {
            EXPECT_EQ (s.view.getValues()[(size_t) c.point - 1], 0.001f)
                << "block " << c.blockSize << ", the stretch before point " << c.point << " ends before sample " << c.firstSample;
        }
    }
}

TEST (OscVisualisation, BlockSizesThatLeavePointsEmptyAreRefused)
{
    for (auto size : { 50, 1, 0, -5 })
        EXPECT_EQ (OscilloscopeSource (size, 1024).blockSize, OscilloscopeSource::defaultBlockSize) << size;

    // 50 is refused and 51 is taken, which pins the limit from both sides.
    EXPECT_EQ (OscilloscopeSource (51, 1024).blockSize, 51);
}

TEST (OscVisualisation, SilenceGivesAFlatTraceThroughTheCentre)
{
    Scope s;
    // A non-zero trace comes first, so the flat one below cannot be a leftover of the initial
    // state.
    s.feed ([] (int) { return 0.5f; });
    AudioBuffer<float> silence (1, 512);
    silence.clear();
    // Pushed directly, because feed() writes through setSample(), which would reset the flag that
    // clear() has set on the buffer.
    s.source.push (silence);
    s.view.frameStep();

    EXPECT_EQ (s.view.getValues(), std::vector<float> (100, 0.0f));
    const auto bounds = s.view.getTrace().getBounds();
    EXPECT_EQ (bounds, Rectangle<float> (0.0f, 50.0f, 200.0f, 0.0f));
}

TEST (OscVisualisation, OnlyARunningViewDrawsItsTrace)
{
    Scope s;
    s.feed ([] (int) { return 0.4f; }); // a line 20 px below the centre
    const auto running = paintOf (s.view);
    EXPECT_NE (running.getPixelAt (100, 70), background);

    s.view.setActive (false);
    EXPECT_FALSE (s.view.isRunning());
    const auto stopped = paintOf (s.view);
    EXPECT_EQ (stopped.getPixelAt (100, 70), background);
    EXPECT_EQ (stopped.getPixelAt (100, 1), traceColour) << "the border stays";
}

TEST (OscVisualisation, HidingStopsTheSourceAndShowingRestartsIt)
{
    Scope s;
    EXPECT_TRUE (s.source.displayActive.load());
    EXPECT_TRUE (s.source.acceptingData.load());

    s.view.setVisible (false);
    EXPECT_FALSE (s.source.displayActive.load());
    EXPECT_FALSE (s.source.acceptingData.load());
    EXPECT_FALSE (s.view.isRunning());

    // setActive() is not called again: the view remembers that it was active while hidden and
    // resumes on its own.
    s.view.setVisible (true);
    EXPECT_TRUE (s.view.isRunning());
    EXPECT_TRUE (s.source.acceptingData.load());
}

TEST (OscVisualisation, ClippedPointsOnEveryThirdIndexBecomeSparks)
{
    Scope s (512, true);
    s.view.setClipLevel (0.5f);
    // Each stretch holds both +1 and -1, equal in size; the positions below show that the positive
    // one is used. Every point therefore exceeds the clip level of 0.5.
    s.feed ([] (int i) { return i % 2 == 0 ? 1.0f : -1.0f; });

    auto* sparkle = s.view.getSparkle();
    ASSERT_NE (sparkle, nullptr);
    // Indices 3, 6 and so on up to 99 make 33 sparks; index 0 gives none. The clip level puts them
    // at y = 50 + 0.5 * 50 = 75.
    EXPECT_EQ (sparkle->getCount(), 33);
    EXPECT_EQ (sparkle->getSparkPoints()[0], Point<float> (3.0f * 200.0f / 99.0f, 75.0f));
    EXPECT_EQ (sparkle->getSparkPoints()[32], Point<float> (200.0f, 75.0f));
    EXPECT_EQ (s.view.getTrace().getBounds(), Rectangle<float> (0.0f, 75.0f, 200.0f, 25.0f))
        << "limited at the clip level from the second point on; the first runs from the unlimited value";
}

TEST (OscVisualisation, LineScaleFollowsTheEnclosingEditor)
{
    Scope alone;
    EXPECT_EQ (alone.view.getLineScale(), 2.0f) << "no editor: scale 1";

    kvqtest::BareProcessor processor;
    kvqtest::ScaledEditor editor (processor);
    editor.addEditorParameter (1.5);
    editor.setScaleValueIndex (0);

    struct Case
    {
        var value;
        float lineScale;
    };
    // The line scale is twice the editor's scale and stops at 4: 1.5 gives 3, while 4.0 would give
    // 8 and is limited. NaN and negative scales count as 1 and give 2.
    for (auto c : { Case { 1.5, 3.0f }, Case { 4.0, 4.0f }, Case { std::numeric_limits<double>::quiet_NaN(), 2.0f }, Case { -1.0, 2.0f } })
    {
        OscilloscopeSource source (512, 2048);
        VT_OscVisualisation view (source, false);
        // Set before the view is added, so the view meets this scale when it enters the editor.
        editor.setEditorParameterValue (nullptr, 0, c.value);
        editor.addAndMakeVisible (view);
        view.setBounds (0, 0, 100, 100);
        EXPECT_EQ (view.getLineScale(), c.lineScale) << "scale " << c.value.toString();
        ASSERT_NE (view.getBackLayer(), nullptr);
        EXPECT_EQ (view.getBackLayer()->getSpread(), roundToInt (5.0f * c.lineScale));
        EXPECT_EQ (editor.getIndexOfChildComponent (view.getBackLayer()), editor.getIndexOfChildComponent (&view) - 1)
            << "the back layer sits directly behind the view";
        editor.removeChildComponent (&view);
    }
}

TEST (SparkleOverlay, AParticleFadesInOverMostOfItsLifeAndOutOverTheRest)
{
    SparkleOverlay::Particle p;
    p.lifetime = 0.1f;
    p.sizeBase = 10.0f;

    struct Step
    {
        float dt;
        float alpha;
        bool alive;
    };
    // Each update sets alpha for the age reached so far, then ages the particle.
    for (auto s : { Step { 0.046f, 0.0f, true }, Step { 0.046f, 0.5f, true }, Step { 0.004f, 1.0f, true },
                    Step { 0.0035f, 0.5f, true }, Step { 0.001f, 0.0625f, false } })
    {
        p.update (s.dt);
        EXPECT_NEAR (p.alpha, s.alpha, 1e-3f) << "age " << p.age;
        EXPECT_EQ (p.isAlive(), s.alive) << "age " << p.age;
    }
}

TEST (SparkleOverlay, SparksLiveBetweenOneAndAQuarterAndAHundredAndTwentyFiveMs)
{
    FakeClock now { 0 };
    SparkleOverlay overlay;
    overlay.setClock (now);
    overlay.setCount (SparkleOverlay::maxSparks);
    // A fixed seed makes the sequence of std::rand() repeatable on a given platform.
    std::srand (7);

    int spawns = 0;
    float shortest = 1.0f, longest = 0.0f;
    std::vector<float> lifetimes (SparkleOverlay::maxSparks, -1.0f);

    while (spawns < 10000)
    {
        now.advance (20.0); // 10 ms of overlay time
        overlay.update ({});

        for (size_t j = 0; j < lifetimes.size(); ++j)
        {
            const auto& p = overlay.getParticles()[j];
            // A new spark has age zero and a lifetime other than the one last seen in its slot.
            // The initial -1 matches no real lifetime, so the first spark of a slot counts too.
            if (p.age == 0.0f && p.lifetime != lifetimes[j])
            {
                ++spawns;
                shortest = std::min (shortest, p.lifetime);
                longest = std::max (longest, p.lifetime);
                lifetimes[j] = p.lifetime;
            }
        }
    }

    EXPECT_GE (shortest, 0.00125f - 1e-7f);
    EXPECT_LE (longest, 0.125f);
    EXPECT_GT (longest, 0.1f) << "lifetimes spread over the range";
}

TEST (SparkleOverlay, ColoursWithAlphaAreClampedAndRounded)
{
    SparkleOverlay::Particle p;
    p.colour = 0xff336699;

    struct Case
    {
        float alpha;
        uint8 expected;
    };
    // The alpha is limited to 0..1 and scaled by 255: 0.5 gives 127.5, which rounds up to 128.
    for (auto c : { Case { -0.5f, 0 }, Case { 0.0f, 0 }, Case { 0.5f, 128 }, Case { 1.0f, 255 }, Case { 3.0f, 255 } })
    {
        p.alpha = c.alpha;
        EXPECT_EQ (p.colourWithAlpha(), Colour (0x336699).withAlpha (c.expected)) << "alpha " << c.alpha;
    }
}
