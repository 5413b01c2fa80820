/*
 * Checks the two waveform views from pushed frames to painted pixels. A processor collects
 * columns, a render pulls as many as the elapsed clock time calls for, and a paint shows the
 * result. Most tests call renderOnce by hand on a fake clock, which makes pull counts and pixels
 * exact. The last one starts the real render thread and runs it against a producer and repeated
 * paints.
 */
#include "library/analysis/VtWaveformVisualiser.h"
#include "support/FakeClock.h"
#include "library/analysis/VtWaveOutlineVisualiser.h"
#include "plugin/shared/UiLook.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace juce;

namespace
{
const Colour overlap { 0xff0000ff }, onlyA { 0xff00ff00 }, onlyB { 0xffff0000 };

// Fills whole columns with one constant frame, so each column's extremes equal the given values.
// The third value matters to the outline processor; the plain one returns two values per column.
void pushColumns (VtWaveformProcessor& p, int columns, float a, float b, float third = 0.5f)
{
    for (int i = 0; i < columns * p.getSamplesPerColumn(); ++i)
    {
        const float frame[] = { a, b, third };
        p.pushFrame (frame);
    }
}

// Paints into a cleared image, so alpha 0 means that nothing was drawn there. The paint also makes
// the view show its newest slot, so calling this changes the view's state.
Image paintOf (Component& c)
{
    Image image (Image::ARGB, c.getWidth(), c.getHeight(), true);
    Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// The loops run over x's size alone, so pass images of equal dimensions.
bool sameImages (const Image& x, const Image& y)
{
    for (int py = 0; py < x.getHeight(); ++py)
        for (int px = 0; px < x.getWidth(); ++px)
            if (x.getPixelAt (px, py) != y.getPixelAt (px, py))
                return false;
    return true;
}

/** A view with its render thread not started, rendered by hand on a stepped clock. */
struct SteppedView
{
    // Ten frames make a column. Declared before the view that is built on it, so it is destroyed
    // after the view.
    VtWaveformProcessor processor { 10 };
    VtWaveformVisualiser view { processor };
    FakeClock now { 0 };

    SteppedView (int width = 200, int height = 100)
    {
        processor.setActive (true);
        view.setClock (now);
        // One column is due every 10 ms; at 2 px each, the default 200 px width shows 100 of them.
        view.setColumnRate (100.0);
        view.setColumnWidth (2.0f);
        view.setVerticalScale (1.0f);
        view.setColours (overlap, onlyA, onlyB);
        view.setBounds (0, 0, width, height);
    }

    void renderAfter (double ms)
    {
        now.advance (ms);
        view.renderOnce();
    }
};
}

TEST (WaveformVisualiser, RendersPullColumnsAtTheColumnRateCarryingTheRest)
{
    SteppedView s;
    pushColumns (s.processor, 50, 0.5f, 0.5f);

    std::vector<int> pulled;
    // Each 16 ms step is worth 1.6 columns, and the rounding error carries over: 1.6 pulls 2 and
    // leaves -0.4, 1.2 pulls 1 and leaves 0.2, 1.8 pulls 2, 1.4 pulls 1, and 2.0 pulls 2. That
    // makes 8 in 80 ms, leaving 42 of the 50.
    for (int i = 0; i < 5; ++i)
    {
        s.renderAfter (16.0);
        pulled.push_back (s.view.getLastPullCount());
        EXPECT_LE (std::abs (s.view.getColumnCarry()), 0.5) << "render " << i;
        paintOf (s.view); // shows the slot, freeing the one before
    }

    EXPECT_EQ (pulled, (std::vector<int> { 2, 1, 2, 1, 2 }));
    EXPECT_EQ (s.processor.getPendingColumns(), 42);
}

TEST (WaveformVisualiser, ALongStallPullsAtMostTheVisibleColumnsAnd127)
{
    SteppedView s; // 100 columns
    s.renderAfter (60000.0);
    // 6000 columns are due after a minute, but the pull stops at 100 visible plus the 127 a full
    // queue holds. The carry is cleared, so the excess is not made up by later renders.
    EXPECT_EQ (s.view.getLastPullCount(), 227);
    EXPECT_EQ (s.view.getColumnCarry(), 0.0);
}

TEST (WaveformVisualiser, SizeDecidesTheVisibleColumnsAndTinySizesAreIgnored)
{
    SteppedView s (200, 100);
    EXPECT_EQ (s.view.getColumns(), 100);

    s.view.setColumnWidth (3.0f);
    // 301 / 3 is 100.3, and the partial column is not counted.
    s.view.setBounds (0, 0, 301, 100);
    EXPECT_EQ (s.view.getColumns(), 100);

    s.view.setBounds (0, 0, 0, 100);
    EXPECT_EQ (s.view.getColumns(), 100) << "a zero-width view keeps its layout";

    s.view.setColumnWidth (0.0f);
    s.view.setBounds (0, 0, 1, 100);
    // The width is still 3 px, so 1 px holds a third of a column; the count does not fall below
    // one.
    EXPECT_EQ (s.view.getColumns(), 1) << "a refused column width leaves the last one";
}

TEST (WaveformVisualiser, PaintShowsTheEnvelopesAndRepeatsTheLastSlot)
{
    SteppedView s (200, 100);
    EXPECT_TRUE (sameImages (paintOf (s.view), Image (Image::ARGB, 200, 100, true))) << "nothing before the first render";

    // Channel A at 0.5, B at 0.25: B lies inside A.
    pushColumns (s.processor, 120, 0.5f, 0.25f);
    s.renderAfter (1000.0); // 100 columns fill the view
    const auto first = paintOf (s.view);

    // With a centre at row 50 and 50 px per unit of amplitude, A reaches up to row 25 and B to
    // about row 37. Rows 50, 30 and 10 therefore fall inside both, inside A alone, and outside
    // both.
    EXPECT_EQ (first.getPixelAt (100, 50), overlap) << "both envelopes cover the centre line";
    EXPECT_EQ (first.getPixelAt (100, 30), onlyA) << "amplitude 0.4: inside A only";
    EXPECT_EQ (first.getPixelAt (100, 10).getAlpha(), 0) << "amplitude 0.8: outside both";
    EXPECT_TRUE (sameImages (first, paintOf (s.view))) << "a paint without a new slot shows the last one again";
}

TEST (WaveformVisualiser, LabelsSitOnTheAmplitudesTheyName)
{
    SteppedView s (200, 200);
    s.view.setVerticalScale (0.8f);
    s.view.setLabelFont (UiFonts::regular());
    s.view.setShowLabels (true, Colours::white);
    paintOf (s.view);

    // Amplitude 1 is drawn 0.8 x 100 px above the centre, -1 as far below.
    const auto bounds = s.view.getLabelPath().getBounds();
    EXPECT_NEAR (bounds.getY(), 100.0f - 80.0f - 4.0f, 2.5f) << bounds.toString();
    EXPECT_NEAR (bounds.getBottom(), 100.0f + 80.0f + 4.0f, 2.5f) << bounds.toString();
    EXPECT_LE (bounds.getWidth(), 200.0f);
}

TEST (WaveOutlineVisualiser, LevelsAreDrawnInDecibels)
{
    EXPECT_EQ (VtWaveOutlineVisualiser::decibelsOf (0.0f), -90.0f);
    EXPECT_EQ (VtWaveOutlineVisualiser::decibelsOf (-1.0f), -90.0f);
    // 1e-6 would be -120 dB, so the floor of -90 applies to small positive levels as well as to
    // zero and negative ones, which have no logarithm.
    EXPECT_EQ (VtWaveOutlineVisualiser::decibelsOf (1.0e-6f), -90.0f);
    EXPECT_FLOAT_EQ (VtWaveOutlineVisualiser::decibelsOf (0.1f), -20.0f);

    VtWaveOutlineProcessor processor (10);
    processor.setActive (true);
    VtWaveOutlineVisualiser view (processor);
    FakeClock now { 0 };
    view.setClock (now);
    view.setColumnRate (100.0);
    // 40 dB over 100 px is 2.5 px per dB: row 25 is -10 dB, row 50 is -20 dB and row 75 is -30 dB.
    // B at -90 dB lies below the range.
    view.setRange (-40.0f, 0.0f);
    view.setColours (overlap, onlyA, onlyB);
    view.setLineColour (Colours::white);
    view.setBounds (0, 0, 200, 100);

    pushColumns (processor, 120, 0.1f, 0.0f, 0.1f); // A at -20 dB, B at -90 dB
    now.set (1000.0);
    view.renderOnce();
    const auto image = paintOf (view);

    EXPECT_EQ (image.getPixelAt (100, 75), overlap) << "A fills from the bottom up to -20 dB";
    EXPECT_EQ (image.getPixelAt (100, 25).getAlpha(), 0) << "nothing above -20 dB";
    EXPECT_EQ (image.getPixelAt (100, 50), Colours::white) << "the third value's line at -20 dB";
}

// Producer, render thread and paints at once, the size changing under them; then
// the view is destroyed while it renders. Whatever the interleaving, the paints
// go on to show the producer's waveform at the last size.
TEST (WaveformVisualiser, AProducerRenderAndPaintRunTogether)
{
    VtWaveOutlineProcessor processor (8);
    processor.setActive (true);
    // Held by pointer so that the test can destroy the view while the processor and the producer
    // carry on.
    auto view = std::make_unique<VtWaveOutlineVisualiser> (processor);
    FakeClock now { 0.0 };
    view->setClock (now);
    // Each 10 ms step of the fake clock makes 60 columns due.
    view->setColumnRate (6000.0);
    view->setBounds (0, 0, 300, 80);
    view->startRendering();

    std::atomic<bool> stop { false };
    std::thread producer ([&] {
        for (int i = 0; ! stop; ++i)
        {
            const float frame[] = { 0.5f + 0.4f * std::sin ((float) i * 0.01f), 0.3f, 0.2f };
            processor.pushFrame (frame);
        }
    });

    Image image (Image::ARGB, 400, 120, true);
    for (int i = 0; i < 300; ++i)
    {
        // Cycles through widths 100, 200 and 300 and heights 80 and 120, all of which fit the 400
        // x 120 image.
        view->setBounds (0, 0, 100 + (i % 3) * 100, 80 + (i % 2) * 40);
        now.advance (10.0);
        view->frameTick();
        Graphics g (image);
        view->paintEntireComponent (g, true);
    }

    // The render thread catches up in its own time: wait for a paint that shows it.
    view->setBounds (0, 0, 200, 100);
    int paintedPixels = 0;
    const auto giveUp = Time::getMillisecondCounterHiRes() + 60000.0; // ends a hung run only

    // The deadline uses the real clock because the fake one moves 10 ms per turn however long the
    // turn takes. It must keep moving here, since elapsed time is what makes columns due.
    while (paintedPixels == 0 && Time::getMillisecondCounterHiRes() < giveUp)
    {
        now.advance (10.0);
        view->frameTick();
        std::this_thread::yield();
        const auto shown = paintOf (*view);

        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                paintedPixels += shown.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    }

    // These are EXPECTs because a failed ASSERT would return with the producer still joinable, and
    // destroying a joinable std::thread ends the process.
    EXPECT_GT (paintedPixels, 0) << "no paint ever showed the producer's waveform";
    EXPECT_GT (view->getColumns(), 0) << "no column count published for the 200 x 100 view";

    view.reset(); // destroyed while rendering and while the producer runs
    stop = true;
    producer.join();
}
