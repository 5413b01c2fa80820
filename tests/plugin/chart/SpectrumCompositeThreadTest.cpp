#include "plugin/chart/SpectrumCompositeThread.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace
{
constexpr int width = 97, height = 60;

// A composite with plain layers and both curves styled, as the analyser view sets it up.
void setUp (SpectrumComposite& picture)
{
    juce::Image back (juce::Image::RGB, width, height, false), front (juce::Image::ARGB, width, height, true);
    back.clear (back.getBounds(), juce::Colour (0xff0f0a0fu));
    front.clear ({ 0, 0, 9, height }, juce::Colour (0x80181419u));
    picture.setLayers (back, front);
    picture.setStyle (0, { juce::Colour (0xbf3c323cu), {}, 0.0f });
    picture.setStyle (1, { juce::Colour (0x805a505au), juce::Colour (0xd9969696u), 1.5f });
}

std::vector<float> wanderingLine (std::mt19937& rng)
{
    std::uniform_real_distribution<float> step (-8.0f, 8.0f);
    std::vector<float> edges ((size_t) width + 1);
    auto y = (float) height / 2.0f;
    for (auto& e : edges)
        e = (y = juce::jlimit (-10.0f, (float) height + 10.0f, y + step (rng)));
    return edges;
}

std::vector<juce::Rectangle<int>> rectanglesOf (const juce::RectangleList<int>& list)
{
    return { list.begin(), list.end() };
}
} // namespace

// Every update on the composing thread leaves the picture and reports the area
// that the same update on the calling thread would, while the caller is held
// for a random while between the start and the finish.
TEST (SpectrumCompositeThread, ComposesAsTheCallerWouldHave)
{
    SpectrumComposite here, there;
    setUp (here);
    setUp (there);
    SpectrumCompositeThread composer (there);
    std::mt19937 rng (11);
    std::uniform_int_distribution<int> hold (0, 200);

    for (int i = 0; i < 60; ++i)
    {
        SCOPED_TRACE (i);
        for (int curve : { 0, 1 })
            here.nextCurve (curve).edges = there.nextCurve (curve).edges = wanderingLine (rng);

        juce::RectangleList<int> expected, changed;
        here.update (expected);
        composer.start();
        EXPECT_TRUE (composer.isStarted());

        for (int n = hold (rng); n > 0; --n)
            std::this_thread::yield();

        ASSERT_TRUE (composer.finish (changed));
        EXPECT_FALSE (composer.isStarted());
        EXPECT_EQ (rectanglesOf (changed), rectanglesOf (expected));
        ASSERT_EQ (ImageProbe::firstDifference (there.getImage(), here.getImage()), "");
    }
}

TEST (SpectrumCompositeThread, FinishWithoutAStartChangesNothing)
{
    SpectrumComposite picture;
    setUp (picture);
    SpectrumCompositeThread composer (picture);
    juce::RectangleList<int> changed ({ 1, 2, 3, 4 });

    EXPECT_FALSE (composer.finish (changed));
    EXPECT_EQ (rectanglesOf (changed), (std::vector<juce::Rectangle<int>> { { 1, 2, 3, 4 } }));
}

// An editor closed while a picture is being composed: the thread ends after it.
TEST (SpectrumCompositeThread, DestroyedWhileComposingEndsAfterTheUpdate)
{
    SpectrumComposite picture, reference;
    setUp (picture);
    setUp (reference);
    std::mt19937 rng (5);
    picture.nextCurve (1).edges = reference.nextCurve (1).edges = wanderingLine (rng);
    juce::RectangleList<int> ignored;
    reference.update (ignored);

    {
        SpectrumCompositeThread composer (picture);
        composer.start();
    }

    EXPECT_EQ (ImageProbe::firstDifference (picture.getImage(), reference.getImage()), "");
}
