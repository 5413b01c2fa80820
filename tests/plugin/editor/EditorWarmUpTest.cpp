#include "plugin/editor/EditorWarmUp.h"
#include "plugin/editor/KVQ_LevelMeter.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KVQq_DigitalHpfPanel.h"
#include "plugin/editor/MainView.h"
#include "support/ImageProbe.h"
#include "support/ProcessorFixture.h"
#include "plugin/shared/UiLook.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
int renders = 0;

juce::Image countedRender (int width, int height)
{
    ++renders;
    return juce::Image (juce::Image::ARGB, width, height, true);
}

// A layer the store should hold, with the view size it is kept for.
struct Case
{
    const char* what;
    juce::int64 id;
    int width, height;
};

// Ids no view uses, so the process-wide store holds nothing under them yet.
constexpr juce::int64 firstId = 9001, secondId = 9002;

TEST (EditorWarmUp, KeepsEachLayerOncePerIdAndSize)
{
    renders = 0;
    const auto first = EditorWarmUp::layer (firstId, 8, 4, countedRender);
    const auto again = EditorWarmUp::layer (firstId, 8, 4, countedRender);
    EXPECT_EQ (renders, 1);
    EXPECT_EQ (first.getPixelData(), again.getPixelData()) << "the same image, not a copy";

    const auto otherSize = EditorWarmUp::layer (firstId, 6, 4, countedRender);
    const auto otherId = EditorWarmUp::layer (secondId, 8, 4, countedRender);
    EXPECT_EQ (renders, 3);
    EXPECT_EQ (otherSize.getWidth(), 6);
    EXPECT_NE (otherId.getPixelData(), first.getPixelData());
    EXPECT_FALSE (EditorWarmUp::keptLayer (firstId, 8, 5).isValid());
}

TEST (EditorWarmUp, AnEmptyRenderIsNotKept)
{
    const auto none = EditorWarmUp::layer (firstId, 0, 0, [] (int, int) { return juce::Image(); });
    EXPECT_FALSE (none.isValid());
    EXPECT_FALSE (EditorWarmUp::keptLayer (firstId, 0, 0).isValid());
}

// Whatever the warm-up a first instance starts has kept (or, if an earlier
// test's instance stopped it, what the views render now) is what a view
// rendering on the message thread would draw, at the size the view asks for.
struct EditorWarmUpLayers : ProcessorFixture
{
    void TearDown() override
    {
        juce::ImageCache::releaseUnusedImages();
        ProcessorFixture::TearDown();
    }
};

TEST_F (EditorWarmUpLayers, ViewsTakeTheKeptLayersPixelForPixel)
{
    ASSERT_TRUE (EditorWarmUp::waitUntilDone (60000));
    juce::ImageCache::releaseUnusedImages();

    MainView::renderStaticLayers ([] { return false; });
    EXPECT_EQ (ImageProbe::firstDifference (MainView::normalBackground(), MainView::renderBackground (false)), "");

    KVQq_DigitalHpfPanel panel;
    panel.setBounds (0, 0, 360, 354);
    const auto kept = EditorWarmUp::keptLayer (KVQq_DigitalHpfPanel::backgroundId, 360, 354);
    if (kept.isValid())
    {
        EXPECT_EQ (panel.getBackground().getPixelData(), kept.getPixelData()) << "the panel took the kept plate";
        EXPECT_EQ (ImageProbe::firstDifference (kept, KVQq_DigitalHpfPanel::renderBackground (360, 354)), "");
    }
}

// The layers rendered ahead are those a laid-out view asks for: the same
// ids at the same sizes, so the view takes them instead of rendering its own.
TEST_F (EditorWarmUpLayers, AheadAreTheLayersAViewAsksFor)
{
    ASSERT_TRUE (EditorWarmUp::waitUntilDone (60000));
    MainView::renderStaticLayers ([] { return false; });
    juce::ImageCache::releaseUnusedImages();

    // clang-format off
    const Case cases[] {
        { "meter plate",       KVQ_LevelMeter::backgroundId, 70, 354 },
        { "meter lamp off",    KVQ_LevelMeter::offId,        70, 354 },
        { "meter lamp top",    KVQ_LevelMeter::litTopId,     70, 354 },
        { "main background",   MainView::normalBackgroundId, 2664, 394 },
    };
    // clang-format on
    std::vector<juce::Image> ahead;
    for (const auto& c : cases)
        ahead.push_back (EditorWarmUp::keptLayer (c.id, c.width, c.height));

    KVQq_LAF laf;
    MainView view (&store(), &laf);
    view.setBounds (0, 0, 2664, 394);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_TRUE (ahead[i].isValid()) << cases[i].what << " not rendered ahead at the view's size";
        EXPECT_EQ (juce::ImageCache::getFromHashCode (cases[i].id).getPixelData(), ahead[i].getPixelData()) << cases[i].what;
    }
}

// A host's scan makes an instance and destroys it at once, before the job is
// through; the instance the host keeps then goes on with it. Another thread
// holds the fonts until the scanned instance is going, so the first job stops
// before its first layer.
TEST (EditorWarmUpAfterAScan, TheNextInstanceRendersWhatAStoppedJobLeft)
{
    if (EditorWarmUp::keptLayer (MainView::normalBackgroundId, 2664, 394).isValid())
        GTEST_SKIP() << "an earlier test in this process has kept the layers";

    ProcessorTestHome home;
    juce::WaitableEvent holding;
    std::thread fontsHolder ([&holding] {
        const UiFonts::ExclusiveUse fonts;
        holding.signal();
        EditorWarmUp::waitUntilBeingStopped();
    });
    holding.wait();
    ProcessorFixture::makeProcessor().reset();
    fontsHolder.join();
    EXPECT_FALSE (EditorWarmUp::keptLayer (MainView::normalBackgroundId, 2664, 394).isValid()) << "stopped before any layer";

    auto kept = ProcessorFixture::makeProcessor();
    ASSERT_TRUE (EditorWarmUp::waitUntilDone (60000));

    // clang-format off
    const Case cases[] {
        { "filter panel plate", KVQq_DigitalHpfPanel::backgroundId, 360, 354 },
        { "meter plate",        KVQ_LevelMeter::backgroundId,       70, 354 },
        { "main background",    MainView::normalBackgroundId,       2664, 394 },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_TRUE (EditorWarmUp::keptLayer (c.id, c.width, c.height).isValid()) << c.what;
}

TEST_F (EditorWarmUpLayers, TheLastInstanceGoingStopsTheJobWithoutHanging)
{
    auto second = makeProcessor();
    second.reset();
    processor.reset();
    EXPECT_TRUE (EditorWarmUp::waitUntilDone (60000));
}
}
