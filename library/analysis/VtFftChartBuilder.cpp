/*
 * Turns each channel group's per-bin y positions, or its channel correlation, into chart points
 * and paths. Bins that land on the same pixel are merged into columns, and a spline through the
 * columns gives the y at evenly spaced output points. The setters recompute the scales, and those
 * that move columns raise layoutDirty, which the next frame answers by rebuilding the column
 * table. Columns and points keep their y between frames, because the hold and release functions
 * blend each new value with the old one. prepare must size the groups before a frame can draw
 * them, and y grows downwards throughout, so a minimum is a peak.
 */
#include "library/analysis/VtFftChartBuilder.h"
#include "library/analysis/VtCentripetalSpline.h"
#include "library/analysis/VtDummyFilterSpectralPlotGUI.h"

#include <cmath>

namespace juce
{

namespace
{
constexpr float riseFactor = 0.5f;            // a rising level goes halfway each frame
constexpr float filledCurveFloorScale = 2.1f; // the filled curve closes well below the floor line
constexpr int silentFramesBeforeDecay = 20;
constexpr float silenceThreshold = 1.0e-5f;

// Smoothing of the correlation per frame: slow when it grows, faster when it
// falls back or changes sign.
const float correlationFall = 1.0f - std::exp (-20.0f / 90.0f);
// Comes to about 0.064 of the remaining gap per frame, against about 0.199 for the fall.
const float correlationRise = 1.0f - std::exp (-20.0f / 300.0f);

// Relaxed order is enough for a value that stands alone; it says nothing about when other data
// becomes visible.
template <typename T>
T relaxed (const std::atomic<T>& a) noexcept
{
    return a.load (std::memory_order_relaxed);
}

template <typename T>
void setRelaxed (std::atomic<T>& a, T v) noexcept
{
    a.store (v, std::memory_order_relaxed);
}
}

//==============================================================================
VtFftChartBuilder::VtFftChartBuilder (VtFftProcessor* engineToFollow)
    : engine (engineToFollow)
{
    // These calls fill the std::function members, which would throw if called empty. The lambdas
    // capture this, so they are tied to this object's address.
    updateHoldFunction();
    updateBallistics();
    setDisplayMode (displayMode.load());
}

VtFftChartBuilder::~VtFftChartBuilder()
{
    if (engine == nullptr)
        return;

    // Held by value, so the loop bound stays put while the plots are being replaced.
    const auto plots = engine->getFilterSpectralPlots();

    for (int g = 0; g < plots.size(); ++g)
        engine->setFilterSpectralPlot (nullptr, g);

    // Leaves the engine without a pointer to a builder that is about to be gone.
    engine->setChartBuilder (nullptr);
}

double VtFftChartBuilder::now() const
{
    return clock->nowMs();
}

VtFftChartBuilderInterface::Geometry VtFftChartBuilder::getGeometry() const noexcept
{
    return { relaxed (minLevel), relaxed (maxLevel), relaxed (top), relaxed (height), relaxed (bottom) };
}

//==============================================================================
void VtFftChartBuilder::prepare (int sampleRate, int fftSize, int groups)
{
    // Groups that exist already keep their state through the resizes below; added ones start
    // hidden until setGroupVisible shows them.
    numGroups = jlimit (0, VtFftProcessor::maxChannelGroups, groups);
    const auto n = (size_t) numGroups;

    paths.resize (n);
    points.resize (n);
    columns.resize (n);
    correlation.resize (n);
    silentFrames.resize (n);
    groupVisible.resize (n, false);

    while (curveHolders.size() > numGroups)
        curveHolders.removeLast();

    while (curveHolders.size() < numGroups)
        curveHolders.add (new VtDummyFilterSpectralPlotGUI());

    for (int g = 0; g < numGroups; ++g)
        curveHolders[g]->group = g;

    // In float: an integer division would put 44.1 kHz / 2048 at 21 Hz instead of 21.533.
    binWidth = (fftSize > 0 && sampleRate > 0) ? (float) sampleRate / (float) fftSize : 0.0f;
    // The table leaves the last two entries out: an FFT of 2048 gives 1026 here and columns made
    // from bins 0 to 1023.
    numBins.store (fftSize > 0 ? fftSize / 2 + 2 : 0);

    // The table depends on the bins even when the size stays.
    layoutDirty.store (true);
    updateLayout();
}

void VtFftChartBuilder::setSize (int newWidth, int newHeight)
{
    width = (float) newWidth;
    setRelaxed (height, (float) newHeight);
    updateLayout();
}

// Linear from maxLevel at the top to minLevel at top + height. For a range of -90 to 0 dB over 300
// pixels with top 0, -30 dB lands at 300 - 60 * 300 / 90 = 100.
float VtFftChartBuilder::mapLevel (float level) const noexcept
{
    const auto lo = relaxed (minLevel), h = relaxed (height);
    return relaxed (top) + h - (level - lo) * h / (relaxed (maxLevel) - lo);
}

void VtFftChartBuilder::updateXScale()
{
    // Pixels per unit of natural logarithm: 900 pixels over 20 Hz to 20 kHz give 900 / 6.908,
    // about 130, or some 90 pixels per octave.
    xScale = width / std::log (maxFrequency / minFrequency);
}

void VtFftChartBuilder::updateBottomLine()
{
    // The floor lies under the visible range by 1 dB, plus the shift that the tilt causes twenty
    // octaves from its pivot, plus 20 pixels.
    setRelaxed (bottom, mapLevel (relaxed (minLevel) - 1.0f - std::abs (tilt) * 20.0f) + 20.0f);
}

void VtFftChartBuilder::updateFallFactor()
{
    // Share of the gap closed per millisecond. Speed 1 makes the bracket 13, so a 16.67 ms frame
    // closes 1/13 of the gap; speed 0 makes it 153, so 1/153.
    fallFactor = 1.0f / ((1.0f - 0.5f * std::log10 (speed * 99.0f + 1.0f)) * 140.0f + 13.0f) / 16.666666f;
}

void VtFftChartBuilder::updateReleaseRate()
{
    // Converts the release from dB to pixels: a rate of 30 over a 90 dB range drawn 300 pixels
    // high is 100 pixels per second. It depends on height and level range, so both must refresh
    // it.
    releasePixelsPerSecond = relaxed (height) * releaseRate / (relaxed (maxLevel) - relaxed (minLevel));
}

void VtFftChartBuilder::updateTiltTransform()
{
    const auto pixelsPerDb = relaxed (height) / (relaxed (maxLevel) - relaxed (minLevel));
    // A vertical shear that is zero at the 1 kHz pixel. With a tilt of 3, 2 pixels per dB and 90
    // pixels per octave, c is -6 / 90, so a point one octave above the pivot rises by 6 pixels. A
    // result that is not finite falls back to no tilt.
    const auto c = -tilt * pixelsPerDb / (xScale * std::log (2.0f));
    const auto x1k = (float) roundToInt (std::log (1000.0f / minFrequency) * xScale);

    tiltTransform = (std::isfinite (c) && std::isfinite (x1k)) ? AffineTransform (1.0f, 0.0f, 0.0f, c, 1.0f, -c * x1k)
                                                               : AffineTransform();
}

void VtFftChartBuilder::updateLayout()
{
    // Width under one pixel would leave no output point to divide by.
    const auto h = relaxed (height);

    // Written as a negated test so that NaN also returns here. The old layout then stays in place.
    if (! (width >= 1.0f && h > 0.0f && std::isfinite (width) && std::isfinite (h)))
        return;

    updateXScale();
    updateBottomLine();
    updateFallFactor();
    updateReleaseRate();

    // maxPoints counts only between 1 and the width; otherwise there is one point per pixel. Width
    // 800 with 300 points gives spacing 3, since 2.67 is rounded, and 267 + 3 = 270 points.
    const auto n = (maxPoints > 0 && (float) maxPoints <= width) ? maxPoints : (int) width;
    spacing = roundToInt (jlimit (1.0f, width, width / (float) n));
    barWidth = (barWidthSetting > 0.0f && barWidthSetting < (float) spacing) ? barWidthSetting : (float) spacing;

    const auto count = roundToInt (width / (float) spacing) + 3;
    numPoints.store (count);

    // Starts at least one pixel left of the area; together with the three extra points this
    // carries the curve past both edges. In the 800 pixel case the points run from left - 2 to
    // left + 805.
    const auto x0 = (int) (relaxed (left) - (float) jmax (1, roundToInt ((float) spacing / 2.0f)));
    pointXs.resize ((size_t) count);
    pointXsF.resize ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        pointXs[(size_t) i] = x0 + i * spacing;
        pointXsF[(size_t) i] = (float) pointXs[(size_t) i];
    }

    // A new layout drops the points to the floor line, so curves rise from there instead of
    // blending with positions from the old size.
    const auto floorLine = relaxed (bottom);

    for (int g = 0; g < numGroups; ++g)
    {
        auto& list = points[(size_t) g];
        list.resize ((size_t) count);

        for (int i = 0; i < count; ++i)
            list[(size_t) i] = { pointXsF[(size_t) i], floorLine };

        if (auto* holder = curveHolders[g])
        {
            holder->update (minFrequency, maxFrequency, pointXsF.data(), count);
            holder->markDirty();
        }

        paths[(size_t) g].clear();
        paths[(size_t) g].preallocateSpace (4 * count + 8);
    }

    // Column positions follow from xScale and the first point's x, both just recomputed; the frame
    // code rebuilds the table when it next runs.
    layoutDirty.store (true);
    updateTiltTransform();

    if (engine != nullptr)
        engine->setChartBuilder (this);
}

//==============================================================================
void VtFftChartBuilder::setDisplayMode (int mode)
{
    // An unknown mode keeps the current drawing function, though the layout is still redone.
    if (isPositiveAndBelow (mode, (int) numDisplayModes))
    {
        displayMode.store (mode);
        installFrameFunction (mode);
    }

    updateLayout();
}

void VtFftChartBuilder::installFrameFunction (int mode)
{
    switch (mode)
    {
        case filledCurve: frameFunction = [this] (std::vector<AudioBuffer<float>>& f) { drawFilledCurve (f); }; break;
        case stereoCorrelation: frameFunction = [this] (std::vector<AudioBuffer<float>>&) { drawCorrelation(); }; break;
        // The mode is captured by value, so this function goes on drawing the mode it was
        // installed for.
        default: frameFunction = [this, mode] (std::vector<AudioBuffer<float>>& f) { drawColumnPipeline (f, mode); }; break;
    }
}

void VtFftChartBuilder::setFrequencyRange (float min, float max)
{
    // The scale takes the logarithm of max / min and divides by it, hence a positive min and a
    // strictly larger max. A rejected range leaves the old one untouched.
    if (! (std::isfinite (min) && std::isfinite (max) && min > 0.0f && max > min))
        return;

    minFrequency = min;
    maxFrequency = max;

    // Before a size is known there is nothing to scale; updateLayout picks up the stored range
    // later.
    if (width > 0.0f && relaxed (height) > 0.0f)
    {
        updateXScale();
        updateTiltTransform();
        layoutDirty.store (true);
    }
}

void VtFftChartBuilder::setLevelRange (float min, float max)
{
    // The range is a divisor in mapLevel, the release rate and the tilt, so it must stay above
    // zero.
    if (! (std::isfinite (min) && std::isfinite (max) && max > min))
        return;

    setRelaxed (minLevel, min);
    setRelaxed (maxLevel, max);

    if (width > 0.0f && relaxed (height) > 0.0f)
    {
        // Levels move only y values, so the column table stays valid and layoutDirty is not
        // raised.
        updateBottomLine();
        updateTiltTransform();
        updateReleaseRate();
    }
}

void VtFftChartBuilder::setTilt (float dBPerOctave)
{
    if (! std::isfinite (dBPerOctave))
        return;

    tilt = dBPerOctave;

    if (width > 0.0f && relaxed (height) > 0.0f)
    {
        // The floor line depends on the tilt as well, so it moves together with the transform.
        updateBottomLine();
        updateTiltTransform();
    }
}

void VtFftChartBuilder::setSpeed (float newSpeed)
{
    // Above 1.539 the formula's denominator reaches 0.
    if (! std::isfinite (newSpeed))
        return;

    speed = jlimit (0.0f, 1.0f, newSpeed);
    updateFallFactor();
}

void VtFftChartBuilder::setHold (bool shouldHold)
{
    hold.store (shouldHold);
    updateHoldFunction();
}

void VtFftChartBuilder::setBallisticsType (int type)
{
    ballisticsType = type;
    updateHoldFunction();
    updateBallistics();
}

void VtFftChartBuilder::setMaxPoints (int newMaxPoints)
{
    // Zero, which negative values become, means one point per pixel.
    maxPoints = jmax (0, newMaxPoints);
    updateLayout();
}

void VtFftChartBuilder::setBarWidth (float requestedWidth)
{
    barWidthSetting = std::isfinite (requestedWidth) ? requestedWidth : 0.0f;
    updateLayout();
}

float VtFftChartBuilder::proportionalReleaseOf (float newY, float oldY) const noexcept
{
    // A smaller y is a higher level, so this is the rising case: from 200 towards 100 the result
    // is 150. Falls depend on the elapsed time instead; from 100 towards 200 after 20 ms at speed
    // 1 it is about 109.
    if (oldY > newY)
        return oldY + (newY - oldY) * riseFactor;

    // The first frame's elapsed time is the whole uptime: never past the new value.
    return oldY + (newY - oldY) * jlimit (0.0f, 1.0f, elapsed * fallFactor);
}

float VtFftChartBuilder::linearReleaseOf (float newY, float oldY) const noexcept
{
    if (oldY > newY)
        return oldY + (newY - oldY) * riseFactor;

    // Falls at a constant rate whatever the size of the gap, 2 pixels for 20 ms at 100 pixels per
    // second, and stops at the floor line.
    return jmin (oldY + elapsed * releasePixelsPerSecond / 1000.0f, relaxed (bottom));
}

void VtFftChartBuilder::updateHoldFunction()
{
    // Hold takes precedence over the ballistics: the smaller y, which is the higher level, stays.
    if (hold.load())
        pointFunction = [] (float newY, float oldY) { return jmin (newY, oldY); };
    else if (ballisticsType == proportionalRelease)
        pointFunction = [this] (float newY, float oldY) { return proportionalReleaseOf (newY, oldY); };
    else if (ballisticsType == linearRelease)
        pointFunction = [this] (float newY, float oldY) { return linearReleaseOf (newY, oldY); };
}

void VtFftChartBuilder::updateBallistics()
{
    if (ballisticsType == proportionalRelease)
        releaseFunction = [this] (float newY, float oldY) { return proportionalReleaseOf (newY, oldY); };
    else if (ballisticsType == linearRelease)
        releaseFunction = [this] (float newY, float oldY) { return linearReleaseOf (newY, oldY); };
}

//==============================================================================
void VtFftChartBuilder::setGroupVisible (int group, bool visible)
{
    if (! isPositiveAndBelow (group, (int) groupVisible.size()))
        return;

    groupVisible[(size_t) group] = visible;

    // The flag is kept here for drawing and passed on only for groups the engine has.
    if (engine != nullptr && group < engine->getNumChannelGroups())
        engine->setGroupEnabled (group, visible);
}

bool VtFftChartBuilder::isGroupVisible (int group) const noexcept
{
    return isPositiveAndBelow (group, (int) groupVisible.size()) && groupVisible[(size_t) group];
}

void VtFftChartBuilder::setFilterSpectralPlot (VtFilterSpectralPlot* plot)
{
    // Takes ownership of the plot: it goes to the engine for group 0, or is deleted here when
    // there is no engine to hold it.
    if (engine != nullptr)
        engine->setFilterSpectralPlot (plot, 0);
    else
        delete plot;
}

VtFilterSpectralPlot* VtFftChartBuilder::getFilterSpectralPlot()
{
    return engine != nullptr ? engine->getFilterSpectralPlot() : nullptr;
}

void VtFftChartBuilder::reset()
{
    if (engine != nullptr)
    {
        engine->resetFifo();
        engine->clearOutputs();
    }

    // The kept y values are the memory of the ballistics and the hold, so they go back to the
    // floor with the correlation and its silence counters.
    const auto floorLine = relaxed (bottom);

    for (int g = 0; g < numGroups; ++g)
    {
        for (auto& c : columns[(size_t) g])
            c.y = floorLine;

        for (auto& p : points[(size_t) g])
            p.y = floorLine;

        paths[(size_t) g].clear();
        std::fill (correlation[(size_t) g].begin(), correlation[(size_t) g].end(), 0.0f);
        std::fill (silentFrames[(size_t) g].begin(), silentFrames[(size_t) g].end(), 0);
    }

    // Restarts the clock, so the next frame's elapsed time counts from the reset.
    lastFrameTime = now();
}

//==============================================================================
int VtFftChartBuilder::binToXFractional (double bin) const noexcept
{
    // Needs a bin above zero, as the logarithm of 0 is not finite. With 21.533 Hz bins, a 20 Hz
    // minimum and xScale 130.3, bin 1 lands 10 pixels right of the left edge.
    return roundToInt (std::log (bin * binWidth / minFrequency) * xScale + relaxed (left));
}

// Merges neighbouring bins with equal x into one column: bins at 500, 500 and 501 become two
// columns with counts 2 and 1. Each rebuild also clears the smoothing history, since a column
// index may now stand for other bins.
void VtFftChartBuilder::rebuildColumnTable()
{
    const auto bins = (int) jmax ((int64) 0, numBins.load());
    const auto floorLine = relaxed (bottom);

    columnBinCounts.resize ((size_t) bins);
    columnXs.resize ((size_t) bins);
    std::fill (columnBinCounts.begin(), columnBinCounts.end(), 0);
    std::fill (columnXs.begin(), columnXs.end(), 0);

    for (int g = 0; g < numGroups; ++g)
    {
        columns[(size_t) g].assign ((size_t) bins, Column { 0, floorLine });
        correlation[(size_t) g].assign ((size_t) bins, 0.0f);
        silentFrames[(size_t) g].assign ((size_t) bins, 0);
    }

    numColumns = 0;
    leadingColumns = 0;
    tableBins = 0;

    // Leaves numColumns at zero, which makes beginFrame refuse to draw.
    if (bins < 3 || ! (binWidth > 0.0f) || ! (xScale > 0.0f) || pointXs.empty())
        return;

    const auto firstPoint = pointXs.front();
    const auto binZeroX = binToX (0);

    // A segment covers the span between its second and third columns, so two columns are wanted
    // left of the first point. Lead-in columns stand in for the ones that bins 0 and 1 do not
    // provide; their bin count stays 0, so they consume no data.
    if (firstPoint > binToX (1))
    {
        leadingColumns = 0;
    }
    else if (firstPoint > binZeroX)
    {
        leadingColumns = 1;
        columnXs[0] = binZeroX - 10;
    }
    else
    {
        leadingColumns = 2;
        columnXs[0] = firstPoint - 20;
        columnXs[1] = firstPoint - 10;
    }

    auto n = leadingColumns;
    columnXs[(size_t) n] = binZeroX;
    columnBinCounts[(size_t) n] = 1;
    ++n;

    // Stopping at bins - 3 gives at most bins - 2 real columns, so even with two lead-ins the
    // table fits the arrays sized above.
    for (int b = 1; b < bins - 2; ++b)
    {
        const auto x = binToX (b);

        // Comparing with the last column alone is enough because x does not decrease as the bin
        // number grows.
        if (x == columnXs[(size_t) n - 1])
        {
            ++columnBinCounts[(size_t) n - 1];
        }
        else
        {
            columnXs[(size_t) n] = x;
            columnBinCounts[(size_t) n] = 1;
            ++n;
        }
    }

    numColumns = n;
    tableBins = bins - 2;

    for (int g = 0; g < numGroups; ++g)
        for (int j = 0; j < n; ++j)
            columns[(size_t) g][(size_t) j].x = columnXs[(size_t) j];
}

bool VtFftChartBuilder::beginFrame()
{
    auto expected = true;

    // The flag is cleared before the rebuild, so a change that arrives during it raises the flag
    // again and the next frame rebuilds once more.
    if (layoutDirty.compare_exchange_strong (expected, false))
        rebuildColumnTable();

    const auto t = now();
    // In milliseconds, the unit fallFactor and the linear release expect.
    elapsed = (float) (t - lastFrameTime);
    lastFrameTime = t;

    // Three columns at least: the spline needs a window.
    return numColumns >= leadingColumns + 3 && relaxed (numPoints) > 0 && ! pointXs.empty();
}

bool VtFftChartBuilder::groupSized (int group) const noexcept
{
    return (int) points[(size_t) group].size() == (int) pointXs.size() && (int) columns[(size_t) group].size() >= numColumns;
}

bool VtFftChartBuilder::groupReadable (const std::vector<AudioBuffer<float>>& frame, int group) const noexcept
{
    if (! isPositiveAndBelow (group, (int) frame.size()) || ! groupSized (group))
        return false;

    const auto& b = frame[(size_t) group];
    // The bin counts of the columns add up to tableBins, so a row this long cannot be read past
    // its end.
    return b.getNumChannels() > 0 && b.getNumSamples() >= tableBins;
}

//==============================================================================
void VtFftChartBuilder::drawFilledCurve (std::vector<AudioBuffer<float>>& frame)
{
    if (! beginFrame())
        return;

    const auto floorLine = relaxed (bottom);
    const auto closingY = floorLine * filledCurveFloorScale;
    const auto count = (int) pointXs.size();

    for (int g = 0; g < numGroups; ++g)
    {
        // Done before the visibility test, so a hidden group's curve is refreshed too.
        if (curveHolders[g]->consumeDirty())
            curveHolders[g]->refresh();

        if (! groupVisible[(size_t) g] || ! groupReadable (frame, g))
            continue;

        const auto* rows = frame[(size_t) g].getReadPointer (0);
        auto& cols = columns[(size_t) g];
        auto& pts = points[(size_t) g];
        auto& path = paths[(size_t) g];

        // bin walks the row in step with the columns. The smallest y among a column's bins is its
        // loudest, so merging keeps peaks.
        for (int j = leadingColumns, bin = 0; j < numColumns; ++j)
        {
            const auto binsHere = columnBinCounts[(size_t) j];
            cols[(size_t) j].y = FloatVectorOperations::findMinimum (rows + bin, binsHere);
            bin += binsHere;
        }

        for (int j = leadingColumns; j >= 1; --j)
        {
            const auto& a = cols[(size_t) j - 1];
            const auto& b = cols[(size_t) j];
            const auto& c = cols[(size_t) j + 1];
            // Extends the line through the next two columns to the lead-in's x: from (10, 100) and
            // (20, 90), a lead-in at x = 0 gets 110. Going from right to left lets the second
            // lead-in build on the first.
            cols[(size_t) j - 1].y = b.y - (c.y - b.y) * (float) (b.x - a.x) / (float) jmax (1, c.x - b.x);
        }

        // The tilt is applied as the path is made, in the same pass: a shear of
        // y by x, the closing points excepted.
        const auto& t = tiltTransform;
        const auto tilted = [&t] (float x, float y) { return Point<float> (x, t.mat10 * x + t.mat11 * y + t.mat12); };

        path.clear();
        path.startNewSubPath (tilted ((float) pointXs[0], closingY));

        const auto asPoint = [] (const Column& c) { return Point<float> ((float) c.x, c.y); };
        VtCentripetalSpline::Windows distances (VtCentripetalSpline::exactAlpha, false);
        int k = 0;

        for (int j = 2; j < numColumns && k < count; ++j)
        {
            const auto columnX = cols[(size_t) j].x;

            // No output point falls into this window, so no segment is made. The gap in the
            // indices then makes Windows compute all three distances afresh.
            if (pointXs[(size_t) k] > columnX)
                continue;

            // The last window ends on the point (0, bottom).
            const auto segment = distances.make (j, asPoint (cols[(size_t) j - 2]), asPoint (cols[(size_t) j - 1]), asPoint (cols[(size_t) j]),
                                                 j + 1 < numColumns ? asPoint (cols[(size_t) j + 1]) : Point<float> (0.0f, floorLine));

            for (; k < count && pointXs[(size_t) k] <= columnX; ++k)
            {
                auto& p = pts[(size_t) k];
                // Here the ballistics act on the output points, whereas the column pipeline
                // applies them to columns. The stored y stays untilted, so the next frame blends
                // plain levels and the tilt is not added twice.
                p.y = pointFunction (segment.at (p.x), p.y);
                path.lineTo (tilted (p.x, p.y));
            }
        }

        const auto c = path.getCurrentPosition();
        path.lineTo (c.x + (float) spacing, c.y);
        path.lineTo (c.x, closingY);
        path.lineTo ((float) pointXs[0], closingY);
        path.closeSubPath();
    }
}

void VtFftChartBuilder::addShape (Path& path, int mode, Point<float> p) const
{
    // A bar is centred on its point and reaches down to the floor line; a dot is 4 pixels across.
    // Other modes add nothing.
    if (mode == bars)
        path.addRectangle (p.x - barWidth * 0.5f, p.y, barWidth, relaxed (bottom) - p.y);
    else if (mode == dots)
        path.addEllipse (p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f);
}

// Shared by the line, bar, dot and correlation modes. columnValue runs once per column in rising
// order, because the callers advance a bin cursor inside it. The column being read stays
// leadingColumns + 3 ahead of the window's start, so the four columns of a window are final before
// its segment is made.
template <typename ColumnValue>
void VtFftChartBuilder::runColumnPipeline (int group, int mode, bool runningPeak, ColumnValue&& columnValue)
{
    auto& cols = columns[(size_t) group];
    auto& pts = points[(size_t) group];
    auto& path = paths[(size_t) group];
    const auto count = (int) pointXs.size();
    const auto drawsShapes = mode == bars || mode == dots;
    const auto exact = mode == bars;
    const auto alpha = exact ? VtCentripetalSpline::exactAlpha : VtCentripetalSpline::fastAlpha;
    const auto asPoint = [] (const Column& c) { return Point<float> ((float) c.x, c.y); };
    VtCentripetalSpline::Windows distances (alpha, ! exact);

    // The lead-ins need real columns to their right, so the first three are read up front;
    // beginFrame has checked that they exist.
    for (int j = leadingColumns; j < leadingColumns + 3; ++j)
        cols[(size_t) j].y = columnValue (j);

    // Lead-in columns continue the slope of the first two real ones; a correlation
    // has no slope to continue, so they copy it.
    for (int j = leadingColumns; j >= 1; --j)
    {
        if (mode == stereoCorrelation)
        {
            cols[(size_t) j - 1].y = cols[(size_t) j].y;
            correlation[(size_t) group][(size_t) j - 1] = correlation[(size_t) group][(size_t) j];
        }
        else
        {
            cols[(size_t) j - 1].y = 2.0f * cols[(size_t) j].y - cols[(size_t) j + 1].y;
        }
    }

    // The first point takes the first column's y directly, so the spline loop starts at point 1.
    pts[0].y = cols[0].y;

    if (drawsShapes)
    {
        path.clear();
        addShape (path, mode, pts[0]);
    }

    int k = 1;

    for (int c = leadingColumns + 3, s = 0; c < numColumns && k < count; ++c, ++s)
    {
        // Read before the window is tested, so the bin cursor keeps pace even where no point
        // falls.
        cols[(size_t) c].y = columnValue (c);
        const auto windowEnd = cols[(size_t) s + 2].x;

        if (pointXs[(size_t) k] > windowEnd)
        {
            // Where columns are denser than points, the peak is carried into the next column so
            // that it still reaches a point: 80 followed by 120 becomes 80.
            if (runningPeak)
                cols[(size_t) c].y = jmin (cols[(size_t) c - 1].y, cols[(size_t) c].y);

            continue;
        }

        const auto segment = distances.make (s, asPoint (cols[(size_t) s]), asPoint (cols[(size_t) s + 1]),
                                             asPoint (cols[(size_t) s + 2]), asPoint (cols[(size_t) s + 3]));

        for (; k < count && pointXs[(size_t) k] <= windowEnd; ++k)
        {
            auto& p = pts[(size_t) k];
            p.y = segment.at (p.x);

            if (drawsShapes)
                addShape (path, mode, p);
        }
    }

    // Only the shapes are tilted here. The points keep their untilted y, and in the other modes
    // the path is not touched.
    if (drawsShapes)
        path.applyTransform (tiltTransform);
}

void VtFftChartBuilder::drawColumnPipeline (std::vector<AudioBuffer<float>>& frame, int mode)
{
    if (! beginFrame())
        return;

    for (int g = 0; g < numGroups; ++g)
    {
        if (! groupVisible[(size_t) g] || ! groupReadable (frame, g))
            continue;

        const auto* rows = frame[(size_t) g].getReadPointer (0);
        auto& cols = columns[(size_t) g];
        int bin = 0;

        runColumnPipeline (g, mode, true, [&] (int c) {
            const auto binsHere = columnBinCounts[(size_t) c];
            const auto peak = FloatVectorOperations::findMinimum (rows + bin, binsHere);
            bin += binsHere;
            // The column still holds its y from the last frame at this moment; the caller
            // overwrites it with the result.
            return pointFunction (peak, cols[(size_t) c].y);
        });
    }
}

void VtFftChartBuilder::drawCorrelation()
{
    // beginFrame comes first in the test, so the table and the clock advance even without an
    // engine.
    if (! beginFrame() || engine == nullptr)
        return;

    const auto stats = engine->getPublishedStatistics();

    if (stats.crossSpectrum == nullptr || stats.leftPower == nullptr || stats.rightPower == nullptr)
        return;

    const auto hasTable = [this] (const VtFftProcessor::BufferList& list, int g) {
        return isPositiveAndBelow (g, (int) list.size()) && list[(size_t) g].getNumChannels() > 0 && list[(size_t) g].getNumSamples() >= tableBins;
    };

    const auto h = relaxed (height), areaTop = relaxed (top);

    for (int g = 0; g < numGroups; ++g)
    {
        if (! groupVisible[(size_t) g] || ! groupSized (g) || ! hasTable (*stats.crossSpectrum, g) || ! hasTable (*stats.leftPower, g) || ! hasTable (*stats.rightPower, g))
            continue;

        // The statistics hold bin b at entry b - 1; bin 0 reads as bin 1.
        const auto* cross = (*stats.crossSpectrum)[(size_t) g].getReadPointer (0);
        const auto* leftPower = (*stats.leftPower)[(size_t) g].getReadPointer (0);
        const auto* rightPower = (*stats.rightPower)[(size_t) g].getReadPointer (0);
        auto& q = correlation[(size_t) g];
        auto& silent = silentFrames[(size_t) g];
        int bin = 0;

        // The sums are formed over all bins of a column before dividing, so strong bins weigh more
        // than weak ones. No running peak is used, as a smaller y here means a higher correlation
        // and not a louder level.
        runColumnPipeline (g, stereoCorrelation, false, [&] (int c) {
            double x = 0.0, a = 0.0, b = 0.0;

            for (int i = 0; i < columnBinCounts[(size_t) c]; ++i, ++bin)
            {
                const auto entry = jmax (bin, 1) - 1;
                x += cross[entry];
                a += leftPower[entry];
                b += rightPower[entry];
            }

            auto& qc = q[(size_t) c];

            if (a + b < silenceThreshold)
            {
                // The value holds for the first 21 silent frames while the counter climbs to 21,
                // and decays towards 0 from the 22nd, so short pauses do not disturb the curve.
                if (silent[(size_t) c] <= silentFramesBeforeDecay)
                    ++silent[(size_t) c];
                else
                    qc += correlationFall * (0.0f - qc);
            }
            else
            {
                silent[(size_t) c] = 0;

                // One silent channel makes a * b zero: no correlation, not NaN.
                const auto product = a * b;
                // The cross sum over the geometric mean of both powers: 3 with powers 9 and 1
                // gives 3 / 3 = 1. The clamp on the next line absorbs rounding past 1.
                auto corr = product > 0.0 ? (float) (x / std::sqrt (product)) : 0.0f;
                corr = std::isfinite (corr) ? jlimit (-1.0f, 1.0f, corr) : 0.0f;

                // Moving from 0.8 towards 0.2 is a fall and gives about 0.68 after one frame; the
                // opposite way is a rise and gives about 0.24.
                const auto falling = std::abs (qc) > std::abs (corr) || std::abs (corr) < silenceThreshold || corr * qc < 0.0f;
                qc += (falling ? correlationFall : correlationRise) * (corr - qc);
            }

            // Correlation 1 lies at the top of the area, 0 in the middle and -1 at its lower edge.
            return (1.0f - qc) * h * 0.5f + areaTop;
        });
    }
}

} // namespace juce
