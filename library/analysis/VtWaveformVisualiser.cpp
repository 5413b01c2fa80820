/*
 * Turns elapsed time into waveform pictures on one thread and paints them on another. Each
 * vertical blank requests a repaint and wakes run(), whose renderOnce() takes over a changed
 * layout, works out how many columns the elapsed time owes, pulls them into the histories and
 * builds the paths of a free slot. paint() then draws a slot handed over through slotFifo. Layout
 * changes store their atomics first and raise transformDirty last, so the pass that clears the
 * flag reads the new values.
 */
#include "library/analysis/VtWaveformVisualiser.h"

#include <cmath>

namespace juce
{

VtWaveformVisualiser::VtWaveformVisualiser (VtWaveformProcessor& p)
    : Thread ("Waveform graphics"),
      processor (&p)
{
    vblank = std::make_unique<VBlankAttachment> (this, [this] { frameTick(); });
    lastRenderMs = clock->nowMs();
}

VtWaveformVisualiser::~VtWaveformVisualiser()
{
    vblank.reset();
    stopRendering();
}

void VtWaveformVisualiser::startRendering()
{
    lastRenderMs = clock->nowMs();
    startThread();
}

void VtWaveformVisualiser::stopRendering()
{
    // The exit flag must be set before the wake-up; the other way round the thread could wake, see
    // no flag and sleep for up to another 100 ms.
    signalThreadShouldExit();
    renderWake.signal();
    stopThread (-1);
}

void VtWaveformVisualiser::frameTick()
{
    repaint();
    renderWake.signal();
}

// Call this only while the render thread is stopped, because renderOnce() reads both plain members
// without a lock. Resetting lastRenderMs keeps the gap between two clocks from counting as elapsed
// time.
void VtWaveformVisualiser::setClock (const VtClock& newClock)
{
    clock = &newClock;
    lastRenderMs = clock->nowMs();
}

void VtWaveformVisualiser::setColours (Colour a, Colour b, Colour c)
{
    colourA = a;
    colourB = b;
    colourC = c;
    repaint();
}

void VtWaveformVisualiser::setVerticalScale (float fraction)
{
    verticalScale = fraction;
    transformDirty = true;
    labelsDirty = true;
}

void VtWaveformVisualiser::setHorizontalExtent (float fraction)
{
    horizontalExtent = fraction;
    transformDirty = true;
}

void VtWaveformVisualiser::setColumnWidth (float pixels)
{
    // resized() divides by this width, so zero, negative, infinite and NaN values leave the old
    // one in place. A new width takes effect at the next resized().
    if (pixels > 0.0f && std::isfinite (pixels))
        columnWidth = pixels;
}

void VtWaveformVisualiser::setShowLabels (bool show, Colour colour)
{
    showLabels = show;
    labelColour = colour;
    labelsDirty = true;
}

void VtWaveformVisualiser::setLabelFont (const Font& font)
{
    labelFont = font;
    labelsDirty = true;
}

void VtWaveformVisualiser::setDrawingArea (Rectangle<float> area)
{
    drawingArea = area;
    labelsDirty = true;
}

//==============================================================================
void VtWaveformVisualiser::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    publishedColumns = jmax (1, roundToInt ((float) getWidth() / columnWidth));
    publishedWidth = getWidth();
    publishedHeight = getHeight();
    transformDirty = true;

    const Colour gradientColours[] = { colourA.withAlpha ((uint8) 0x85), colourB.withAlpha ((uint8) 0xff), colourC.withAlpha ((uint8) 0xff) };

    for (size_t i = 0; i < gradients.size(); ++i)
    {
        gradients[i] = ColourGradient (gradientColours[i], 0.0f, 0.0f, gradientColours[i], 0.0f, (float) getHeight(), false);
        gradients[i].clearColours();
        gradients[i].addColour (0.001, gradientColours[i]);
        gradients[i].addColour (0.999, gradientColours[i]);
    }

    labelsDirty = true;
    renderWake.signal();
}

void VtWaveformVisualiser::paint (Graphics& g)
{
    drawFrame (g);

    if (! showLabels)
        return;

    if (labelsDirty.exchange (false))
        rebuildLabels();

    g.setColour (labelColour);
    g.fillPath (labelPath);
}

void VtWaveformVisualiser::rebuildLabels()
{
    labelPath.clear();
    const auto area = (drawingArea.getWidth() > 0 && drawingArea.getHeight() > 0) ? drawingArea : getLocalBounds().toFloat();
    // Labels sit on the amplitudes they name: 1 at half the scaled height from the centre.
    const auto c = area.getHeight() * verticalScale.load() / 4.0f;
    // Each label box is 14 high, hence the 7. In an area at y = 0 with height 100 and scale 0.8, c
    // is 20 and e is -77, so the first label centres on y = 10, where updateTransform() puts
    // amplitude 1, and the middle one on 50.
    const auto e = area.getY() + area.getHeight() / 2.0f - 6.0f * c - 7.0f;
    const char* texts[] = { "1.0", "0.5", "0.0", "0.5", "1.0" };
    const auto font = labelFont.withHeight (10.0f);

    for (int k = 0; k < 5; ++k)
    {
        const auto top = e + (float) (4 + k) * c;

        for (auto [x, justification] : { std::pair<float, Justification> { area.getX(), Justification::centredRight },
                                         std::pair<float, Justification> { area.getRight() - 25.0f, Justification::centredLeft } })
        {
            GlyphArrangement glyphs;
            glyphs.addFittedText (font, texts[k], x, top, 25.0f, 14.0f, justification, 1);
            glyphs.createPath (labelPath);
        }
    }
}

// Call this once per paint: each call may step on by one slot, and with three ready it still goes
// to the next in order, not to the newest.
int VtWaveformVisualiser::slotToShow() noexcept
{
    // The slot on show stays unreleased, so the render thread never rebuilds
    // it under the painter; it is let go only when a newer one is there.
    if (holdingSlot && slotFifo.getNumReady() >= 2)
    {
        slotFifo.finishedRead (1);
        holdingSlot = false;
    }

    if (! holdingSlot && slotFifo.getNumReady() >= 1)
        holdingSlot = true;

    if (! holdingSlot)
        return -1;

    int start1, size1, start2, size2;
    slotFifo.prepareToRead (1, start1, size1, start2, size2);
    return start1;
}

void VtWaveformVisualiser::drawFrame (Graphics& g)
{
    const auto slot = slotToShow();

    if (slot < 0)
        return;

    // The three fills sort the picture by overlap: points inside both envelopes keep colourA,
    // points only in A turn colourB, and points only in B turn colourC.
    g.setColour (colourA);
    g.fillPath (pathOf (envelopeA, slot));
    {
        Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (pathOf (outsideB, slot));
        g.setColour (colourB);
        g.fillPath (pathOf (envelopeA, slot));
    }
    {
        Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (pathOf (outsideA, slot));
        g.setColour (colourC);
        g.fillPath (pathOf (envelopeB, slot));
    }
}

//==============================================================================
void VtWaveformVisualiser::run()
{
    while (! threadShouldExit())
    {
        renderWake.wait (100);

        if (! threadShouldExit())
            renderOnce();
    }
}

void VtWaveformVisualiser::renderOnce()
{
    if (transformDirty.exchange (false))
        applyLayout();

    // An AbstractFifo keeps one place empty, so at most three of the four slots are ready, the one
    // on show included. Returning before lastRenderMs moves leaves the elapsed time owed to the
    // next pass.
    if (slotFifo.getFreeSpace() < 1)
        return;

    int start1, size1, start2, size2;
    slotFifo.prepareToWrite (1, start1, size1, start2, size2);

    const auto now = clock->nowMs();
    pullColumns ((now - lastRenderMs) * 0.001 * columnRate.load(), start1);
    lastRenderMs = now;
    slotFifo.finishedWrite (1);
}

void VtWaveformVisualiser::applyLayout()
{
    const auto columns = publishedColumns.load();

    // Compare before layout.columns is overwritten below, or a new count would never reach the
    // histories.
    if (columns != layout.columns)
        resizeHistories (columns);

    layout.columns = columns;
    layout.width = (float) publishedWidth.load();
    layout.height = (float) publishedHeight.load();
    layout.verticalScale = verticalScale.load();
    layout.horizontalExtent = horizontalExtent.load();
    updateTransform();
}

void VtWaveformVisualiser::resizeHistories (int newColumns)
{
    historyA.resize ((size_t) newColumns, 0.0f);
    historyB.resize ((size_t) newColumns, 0.0f);
}

void VtWaveformVisualiser::clearHistory()
{
    historyA.fill (0.0f);
    historyB.fill (0.0f);
}

void VtWaveformVisualiser::updateTransform()
{
    const auto& l = layout;

    if (l.columns < 1)
        return;

    // At width 400 with 200 columns and extent 0.5, column i falls on x = 200 + i, so the curve
    // ends at the right edge. At height 100 and scale 0.8, amplitude 1 falls on y = 10 and 0 on y
    // = 50.
    columnTransform = AffineTransform (l.width * l.horizontalExtent / (float) l.columns, 0.0f, l.width * (1.0f - l.horizontalExtent),
                                       0.0f, -l.height / 2.0f * l.verticalScale, l.height / 2.0f);
}

void VtWaveformVisualiser::appendColumn (const std::vector<float>& values)
{
    historyA.append (values[0]);
    historyB.append (values[1]);
}

void VtWaveformVisualiser::pullColumns (double owed, int slot)
{
    // Rounding to the nearest column leaves a carry between -0.5 and 0.5. A total of 2.4 pulls 2
    // columns and shifts the curve 0.4 columns left; 2.6 pulls 3 and shifts it 0.4 right, which
    // keeps the scrolling even.
    const auto x = owed + columnCarry;
    auto n = (int) std::nearbyint (x);
    columnCarry = x - n;

    // After a long stall only what can still be seen is worth pulling.
    const auto limit = layout.columns + VtWaveformProcessor::maxPendingColumns;

    if (n > limit)
    {
        n = limit;
        columnCarry = 0.0;
    }

    for (int i = 0; i < n; ++i)
        appendColumn (processor->popColumn());

    lastPullCount = jmax (0, n);
    buildPaths (-columnCarry, slot);
}

void VtWaveformVisualiser::makeOutside (PathKind outside, PathKind envelope, int slot)
{
    // Under the even-odd rule a point inside both the rectangle and the envelope counts as
    // outside, so the path covers the rectangle minus the envelope.
    auto& o = pathOf (outside, slot);
    o.addPath (pathOf (envelope, slot));
    o.addRectangle (0.0f, 0.0f, layout.width, layout.height);
    o.setUsingNonZeroWinding (false);
}

void VtWaveformVisualiser::buildPaths (double offset, int slot)
{
    const auto C = layout.columns;

    // Only this slot's paths may change here: another one may be on screen.
    for (auto kind : { envelopeA, outsideA, envelopeB, outsideB })
    {
        pathOf (kind, slot).clear();
        pathOf (kind, slot).preallocateSpace (4 * C + 8);
    }

    // The indexing below relies on this check; when it fails, the cleared paths stay empty and the
    // slot shows nothing.
    if (C < 1 || historyA.size() != (size_t) C)
        return;

    const auto place = AffineTransform::translation ((float) offset, 0.0f).followedBy (columnTransform);

    for (auto [kind, history] : { std::pair<PathKind, const ColumnRing*> { envelopeA, &historyA },
                                  std::pair<PathKind, const ColumnRing*> { envelopeB, &historyB } })
    {
        const auto& h = *history;
        auto& p = pathOf (kind, slot);
        // The outline overhangs the columns by two at both ends, so a shift of up to half a column
        // does not bare an edge.
        p.startNewSubPath (-2.0f, 0.0f);
        p.lineTo (-2.0f, h[0]);
        p.lineTo (0.0f, h[0]);

        for (int i = 1; i < C; ++i)
            p.lineTo ((float) i, h[(size_t) i]);

        p.lineTo ((float) C + 2.0f, h[(size_t) C - 1]);
        p.lineTo ((float) C + 2.0f, 0.0f);

        for (int i = C - 1; i >= 0; --i)
            p.lineTo ((float) i, -h[(size_t) i]);

        p.lineTo (-2.0f, -h[0]);
        p.closeSubPath();
        p.applyTransform (place);
    }

    makeOutside (outsideA, envelopeA, slot);
    makeOutside (outsideB, envelopeB, slot);
}

} // namespace juce
