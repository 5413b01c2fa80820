/*
 * Turns the processor's newest spectra into one drawable path per channel group. The frame step,
 * update(), follows the sample rate, fetches spectra or counts a miss, then runs buildCurves or
 * buildBars; paint draws whatever paths the last step left. Both builders place bins with binToX
 * and levelOf in a 1000 x 500 reference space and use one affine transform to reach component
 * pixels. The setters keep derived state in step: range, tilt and size rebuild the transform,
 * while sample rate and FFT size refresh the bin axis and clear the spectra.
 */
#include "library/analysis/VT_FFT_Analyser.h"

namespace juce
{

namespace
{
// 20 Hz to 20 kHz spans log10 (1000) = 3 decades, so a decade takes a third of refWidth.
const float decadesShown = std::log10 (VT_FFT_Analyser::highFrequency / VT_FFT_Analyser::lowFrequency);
constexpr float firstTension = 0.14f;
// y grows downwards, so merging keeps the smallest y; starting from the largest float leaves the
// first jmin unaffected.
constexpr float mergedHighest = std::numeric_limits<float>::max();
}

// The order matters: setRange builds the transform, which divides by pixelsPerOctave, and
// setFftSizeIndex derives the bin width from sampleRate, so those fields are set first.
VT_FFT_Analyser::VT_FFT_Analyser (VT_FFT_Processor& p) : processor (p)
{
    const auto numGroups = (size_t) processor.getNumGroups();
    spectra.resize (numGroups);
    curves.resize (numGroups);
    controlPoints.resize (numGroups);
    bars.resize (numGroups);
    curveOps.assign (numGroups, noCurve);
    strokeThickness.assign (numGroups, 1.5f);

    for (size_t g = 0; g < numGroups; ++g)
    {
        const auto c = g == 0 ? Colour (0xff9fd4ff) : Colour (0xffffc46b);
        strokeColours.push_back (c);
        fillColours.push_back (c.withAlpha (0.25f));
        groupVisible.add (new std::atomic<bool> (true));
    }

    // Tilt turns about 1 kHz, at x = 1000 * log10 (50) / 3 = 566.3; an octave is about 100.3 units
    // wide.
    tiltPivotX = refWidth * std::log10 (1000.0f / lowFrequency) / decadesShown;
    pixelsPerOctave = refWidth * std::log10 (2.0f) / decadesShown;
    sampleRate = processor.getSampleRate();

    setRange (minDb, maxDb);
    setFftSizeIndex (processor.getFftSizeIndex());
}

VT_FFT_Analyser::~VT_FFT_Analyser()
{
    // The processor is held by reference, not owned, so it is switched off here, not destroyed.
    processor.setActive (false);
}

//==============================================================================
float VT_FFT_Analyser::binToX (int bin) const
{
    // Bin 0 is 0 Hz, which has no finite logarithm; the clamp puts it far off the left edge
    // instead.
    const auto hz = jmax (1.0e-3f, (float) bin * binWidthHz);
    return refWidth * std::log10 (hz / lowFrequency) / decadesShown;
}

// Inverse of binToX, rounded down. At 48 kHz and 4096 points a bin is 11.72 Hz wide, so x = 1000
// (20 kHz) gives bin 1706.
int VT_FFT_Analyser::lastBinAt (float x) const
{
    const auto hz = lowFrequency * std::pow (10.0f, decadesShown * x / refWidth);
    return (int) jmin (1.0e9f, hz / binWidthHz); // a tiny bin width must not overflow the int
}

// The silence floor applies before the filter curve and floorDb after it, so a curve's cut cannot
// push a point below floorDb. With the default lowDb and highDb, y is -5 * dB: -6 dB gives 30 and
// -100 dB gives 500.
float VT_FFT_Analyser::levelOf (float magnitude, int bin, int group) const
{
    const auto v = magnitudeScale * magnitude;
    auto db = v > 0.0f ? jmax (silenceDb, 20.0f * std::log10 (v)) : silenceDb;

    if (filterCurve != nullptr)
    {
        const auto op = curveOps[(size_t) group];
        if (op == addCurve) db += (float) filterCurve->dbAtBin (bin);
        else if (op == subtractCurve) db -= (float) filterCurve->dbAtBin (bin);
    }

    return refHeight + (jmax (db, floorDb) - lowDb) * (0.0f - refHeight) / (highDb - lowDb);
}

Point<float> VT_FFT_Analyser::hooked (float x, float y, int group, int bin)
{
    // The hook gets references to these local copies, so it can move the point both ways and the
    // returned point carries the change.
    if (pointHook)
        pointHook (y, group, bin, x);
    return { x, y };
}

float VT_FFT_Analyser::tensionForStep (float step, float current) noexcept
{
    // A step of 1 gives 0.01 and a step just under 2.1 gives about 0.15, so dense points get
    // almost straight segments.
    return step < 2.1f ? step * 0.12727273f - 0.11727273f : current;
}

// Barry-Goldman pyramid; a zero chord gets a tiny knot step instead of a division by zero.
float VT_FFT_Analyser::splineAt (Point<float> p0, Point<float> p1, Point<float> p2, Point<float> p3, float x, float alpha)
{
    auto knot = [alpha] (Point<float> a, Point<float> b) {
        return jmax (1.0e-4f, std::pow (a.getDistanceFrom (b), alpha));
    };

    const auto t0 = 0.0f;
    const auto t1 = t0 + knot (p0, p1);
    const auto t2 = t1 + knot (p1, p2);
    const auto t3 = t2 + knot (p2, p3);
    const auto span = p2.x - p1.x;
    // x maps linearly to the knot interval t1..t2. Outside p1..p2 it is clamped to the nearer end,
    // and a segment of zero width reads p1.
    const auto f = span != 0.0f ? jlimit (0.0f, 1.0f, (x - p1.x) / span) : 0.0f;
    const auto t = t1 + f * (t2 - t1);

    auto lerp = [t] (float a, float ta, float b, float tb) { return ((tb - t) * a + (t - ta) * b) / (tb - ta); };

    const auto a1 = lerp (p0.y, t0, p1.y, t1);
    const auto a2 = lerp (p1.y, t1, p2.y, t2);
    const auto a3 = lerp (p2.y, t2, p3.y, t3);
    const auto b1 = lerp (a1, t0, a2, t2);
    const auto b2 = lerp (a2, t1, a3, t3);
    return lerp (b1, t1, b2, t2);
}

//==============================================================================
void VT_FFT_Analyser::rebuildTransform()
{
    const auto sx = refWidth > 0.0f ? width / refWidth : 0.0f;
    const auto sy = refHeight > 0.0f ? height / refHeight : 0.0f;
    // Rescales from 5 units per dB to the shown range. For -90..6 dB, c is 100 / 96 and topOffset
    // 31.25, so 6 dB (y = -30) maps to 0 and -90 dB (y = 450) to 500, before sy.
    const auto c = levelSpan / rangeDb;
    // Negative because y grows downwards: a positive tilt raises points right of the pivot and
    // lowers those left of it.
    const auto e = -(pixelsPerDb / pixelsPerOctave) * tiltDbPerOctave;

    transform = AffineTransform (sx, 0.0f, 0.0f,
                                 sy * e, sy * c, sy * (topOffset - e * tiltPivotX));
}

void VT_FFT_Analyser::setSize (int w, int h)
{
    width = (float) w;
    height = (float) h;
    // Two pixels below the component, which keeps the closing edge of a filled curve out of view
    // at the default stroke width.
    bottomY = height + 2.0f;
    layoutBars();
    rebuildTransform();
    layoutChanged();
}

void VT_FFT_Analyser::layoutBars()
{
    // Centres are worked out only in bars style, so the style has to be set before setSize or
    // setNumBars.
    if (style != barsStyle)
        return;

    for (auto& row : bars)
    {
        if (row.empty())
            continue;

        // A width of 800 with 40 bars gives 20 pixels each, with centres at 10, 30, 50 and so on.
        const auto barWidth = width / (float) row.size();
        for (size_t j = 0; j < row.size(); ++j)
            row[j].x = (float) j * barWidth + barWidth / 2.0f;
        // Also the merge distance in buildBars: points closer together than one bar are joined.
        minSpacing = barWidth;
    }
}

void VT_FFT_Analyser::setNumBars (int numBars)
{
    for (auto& row : bars)
        row.assign ((size_t) jmax (0, numBars), { 0.0f, bottomY });
    layoutBars();
}

void VT_FFT_Analyser::setRange (float newMin, float newMax)
{
    // An empty or non-finite range would divide by zero in every transform.
    if (! std::isfinite (newMin) || ! std::isfinite (newMax) || newMax - newMin == 0.0f)
        return;

    minDb = newMin;
    maxDb = newMax;
    rangeDb = newMax - newMin;
    // rebuildTransform reads pixelsPerDb and topOffset, so both are renewed before it runs.
    pixelsPerDb = refHeight / rangeDb;
    topOffset = pixelsPerDb * newMax;
    // Tilt shifts levels by its value per octave from 1 kHz. The left edge is about 5.6 octaves
    // away and the right 4.3, so a margin of 40 / 6 = 6.67 octaves keeps floor points below the
    // visible range. A tilt of 3 lowers the floor by 20 dB.
    floorDb = newMin - std::abs (tiltDbPerOctave) * 40.0f / 6.0f;
    rebuildTransform();
}

void VT_FFT_Analyser::setDepth (float depth)
{
    // The top stays put: depth 60 with maxDb 6 shows -54..6.
    if (std::isfinite (depth) && depth != 0.0f)
        setRange (maxDb - std::abs (depth), maxDb);
}

void VT_FFT_Analyser::setTilt (float t)
{
    if (! std::isfinite (t))
        return;

    tiltDbPerOctave = t;
    floorDb = minDb - std::abs (t) * 40.0f / 6.0f;
    rebuildTransform();
}

void VT_FFT_Analyser::setSpeed (float s)
{
    // A non-finite speed keeps the old one but still recomputes the fall time, which also depends
    // on fftSizeIndex.
    speed = std::isfinite (s) ? jlimit (0.0f, 1.0f, s) : speed;
    // Falls logarithmically from 153 at speed 0, through about 34 at 0.5, to 13 at speed 1.
    fallTime = isPositiveAndBelow (fftSizeIndex, VT_FFT_Processor::numStages)
                   ? (1.0f - 0.5f * std::log10 (99.0f * speed + 1.0f)) * 140.0f + 13.0f
                   : 100.0f;
}

void VT_FFT_Analyser::refreshFrequencyAxis()
{
    const auto n = processor.getFftSize();
    // Until a positive sample rate is known, 1 Hz per bin keeps later divisions valid.
    binWidthHz = sampleRate > 0.0f ? sampleRate / (float) n : 1.0f;
    magnitudeScale = 2.0f / (float) n;

    // Bins below 20 Hz lie off the left edge; the start point uses the one before.
    firstBin = jlimit (1, n / 2 - 1, (int) (lowFrequency / binWidthHz));

    if (filterCurve != nullptr)
    {
        // The curve is asked for levels by bin, so it must know the same rate and size as this
        // axis.
        filterCurve->setSampleRate (sampleRate);
        filterCurve->setFftSize (n);
    }
}

void VT_FFT_Analyser::reserveShapes()
{
    const auto bins = processor.getFftSize() / 2;
    // One segment per minSpacing across the reference width, plus spare; the lower limit of 0.5
    // bounds the count when bars are very narrow.
    const auto segments = (int) (refWidth / jmax (0.5f, minSpacing)) + 16;

    for (auto& s : spectra)
        s.setSize (1, bins, false, true, false);
    // A cubic takes seven floats in a JUCE Path, a marker and three points; 16 per bar covers a
    // rectangle.
    for (auto& c : curves)
        c.preallocateSpace (segments * 7 + jmax (0, (int) bars.front().size()) * 16);
    for (auto& p : controlPoints)
        p.reserve ((size_t) jmin (bins, segments + (int) bars.front().size()) + 8);
}

void VT_FFT_Analyser::setFftSizeIndex (int index)
{
    fftSizeIndex = index;
    // The processor changes first because the axis and the buffers below read the size back from
    // it.
    processor.setFftSizeIndex (index);
    refreshFrequencyAxis();
    reserveShapes();
    clearSpectra();
    setSpeed (speed);
}

void VT_FFT_Analyser::setSampleRate (float sr)
{
    // update() calls this every frame, so an unchanged rate must return early or the spectra would
    // be cleared each time.
    if (! std::isfinite (sr) || sr <= 0.0f || roundToInt (sr) == roundToInt (sampleRate))
        return;

    sampleRate = sr;
    refreshFrequencyAxis();
    clearSpectra();
}

void VT_FFT_Analyser::setGroupVisible (int group, bool visible)
{
    // OwnedArray returns null for an index out of range, so an unknown group is ignored.
    if (auto* flag = groupVisible[group])
        flag->store (visible);
}

bool VT_FFT_Analyser::isGroupVisible (int group) const
{
    auto* flag = groupVisible[group];
    return flag != nullptr && flag->load();
}

void VT_FFT_Analyser::setFilterCurve (std::unique_ptr<FilterCurve> curve)
{
    filterCurve = std::move (curve);
    // Hands the new curve its rate and FFT size before levelOf asks it for a bin. A null curve
    // removes the filter.
    refreshFrequencyAxis();
}

void VT_FFT_Analyser::setCurveOp (int group, int op)
{
    if (isPositiveAndBelow (group, (int) curveOps.size()))
        curveOps[(size_t) group] = op;
}

void VT_FFT_Analyser::setColours (int group, Colour stroke, Colour fill, float thickness)
{
    if (! isPositiveAndBelow (group, (int) strokeColours.size()))
        return;

    strokeColours[(size_t) group] = stroke;
    fillColours[(size_t) group] = fill;
    strokeThickness[(size_t) group] = thickness;
}

void VT_FFT_Analyser::clearSpectra()
{
    for (auto& s : spectra)
        s.clear();
}

void VT_FFT_Analyser::reset()
{
    clearSpectra();
    processor.resetAll();

    // The list holds pointers, so the loop changes the member rows and not copies.
    for (auto* rows : { &controlPoints, &bars })
        for (auto& row : *rows)
            for (size_t i = 1; i < row.size(); ++i)
                row[i].y = bottomY;
}

//==============================================================================
void VT_FFT_Analyser::update()
{
    setSampleRate (processor.getSampleRate());

    // Limits the count to what both the processor and the allocated buffers hold.
    const auto bins = jmin (processor.getFftSize(), spectra.front().getNumSamples() * 2) / 2;
    // Stops ten bins past 20 kHz, but keeps at least firstBin + 1 bins so the builders can read
    // firstBin.
    binCount = jlimit (jmin (firstBin + 1, bins), bins, lastBinAt (refWidth) + 10);

    if (processor.isThreadRunning() && processor.getSpectrum (spectra, displayMode))
    {
        missArmed = true;
        missCount = 0;
    }
    else if (missArmed && ++missCount >= missesBeforeFloor)
    {
        // Short gaps keep the last spectra. The eleventh miss in a row clears them once, and
        // disarming prevents further clears until a fetch succeeds.
        missArmed = false;
        clearSpectra();
    }

    if (style == filledCurve)
        buildCurves();
    else if (style == barsStyle)
        buildBars();
}

void VT_FFT_Analyser::buildCurves()
{
    const auto numGroups = getNumGroups();

    for (int i = 0; i < numGroups; ++i)
    {
        auto& spectrum = spectra[(size_t) i];
        const auto* m = spectrum.getWritePointer (0); // marks it as not clear
        auto& path = curves[(size_t) i];

        auto s = hooked (leftX, levelOf (m[firstBin - 1], firstBin - 1, i), i, firstBin - 1);
        path.clear();
        path.startNewSubPath (s);
        const Point<float> e (0.0f, s.y);
        const auto a = hooked (binToX (firstBin), levelOf (m[firstBin], firstBin, i), i, firstBin);
        path.cubicTo (s + (e - s) * firstTension, e - (a - s) * firstTension, e);
        tension = firstTension;

        Point<float> p0 = s, p1 = e, p2 = a;
        Point<float> last = a;
        bool lastSkipped = false;
        auto highest = mergedHighest;

        // Each cubic is drawn one point late, because the tangent at p2 needs the following point
        // p3.
        for (int bin = firstBin + 1; bin <= binCount - 2; ++bin)
        {
            last = { binToX (bin), levelOf (m[bin], bin, i) };

            if (last.x - p2.x < minSpacing)
            {
                // With minSpacing 1 and p2.x at 900, bins at 900.4 (y 120) and 900.8 (y 200) are
                // held back, and a bin at 901.2 (y 180) is emitted with y 120. A narrow peak thus
                // survives merging.
                highest = jmin (highest, last.y);
                lastSkipped = true;
                continue;
            }

            lastSkipped = false;
            auto p3 = hooked (last.x, jmin (last.y, highest), i, bin);
            highest = mergedHighest;

            tension = tensionForStep (p3.x - p2.x, tension);
            // The control points follow the chords p0..p2 and p1..p3, scaled by tension, so the
            // curve passes through p1 and p2.
            path.cubicTo (p1 + (p2 - p0) * tension, p2 - (p3 - p1) * tension, p2);
            p0 = p1;
            p1 = p2;
            p2 = p3;
        }

        if (lastSkipped)
        {
            // The path still ends at p1 here, so p2 is joined before the line to the skipped last
            // bin.
            path.lineTo (p2);
            last = hooked (last.x, last.y, i, binCount - 1);
        }

        path.lineTo (last.x + 1.0f, last.y);
        path.applyTransform (transform);

        // bottomY is in component pixels, so the closing corners are added only after the
        // transform.
        const auto end = path.getCurrentPosition();
        path.lineTo (end.x, bottomY);
        path.lineTo (leftX, bottomY);
        path.closeSubPath();
    }

    spectraUpdated (numGroups, spectra);
}

void VT_FFT_Analyser::buildBars()
{
    const auto numGroups = getNumGroups();

    for (int i = 0; i < numGroups; ++i)
    {
        auto& row = bars[(size_t) i];
        auto& cps = controlPoints[(size_t) i];
        auto& path = curves[(size_t) i];
        const auto* m = spectra[(size_t) i].getReadPointer (0);
        path.clear();
        cps.clear();

        if (row.empty())
            continue;

        // The point of magnitude k sits one bin to the right, at binToX (k + 1).
        auto pointOf = [&] (int k) { return hooked (binToX (k + 1), levelOf (m[k], k, i), i, k); };

        auto a = pointOf (0);
        auto b = pointOf (1);
        // The second point is never drawn lower than the first.
        b.y = jmin (a.y, b.y);
        a = a.transformedBy (transform);
        b = b.transformedBy (transform);

        // Half the slope of a rise, or flat. With a at (15, 200) and b at (25, 180) it is -1, so
        // the lead-in at x = 0 gets y 215.
        const auto slope = (b.y < a.y && b.x != a.x) ? 0.5f * (b.y - a.y) / (b.x - a.x) : 0.0f;
        // Two lead-in points left of the data give the first spline segment a predecessor: a.x =
        // 15 yields x = -10 and 0, a.x = -40 yields -60 and -50.
        const auto u = a.x > 0.0f ? 0.0f : a.x - 10.0f;
        cps.push_back ({ u - 10.0f, a.y + slope * (u - 10.0f - a.x) });
        cps.push_back ({ u, a.y + slope * (u - a.x) });
        cps.push_back (a);
        cps.push_back (b);

        int next = 2;
        size_t segment = 1; // bars lie between cps[segment] and cps[segment + 1]

        auto addPoint = [&] {
            auto highest = mergedHighest;
            while (next < binCount - 1)
            {
                auto p = Point<float> (binToX (next + 1), levelOf (m[next], next, i));
                const auto mapped = p.transformedBy (transform);
                ++next;

                // Spacing is measured in pixels here. The last bin is emitted even when close, so
                // the points reach the end of the data.
                if (mapped.x - cps.back().x < minSpacing && next < binCount - 1)
                {
                    highest = jmin (highest, p.y);
                    continue;
                }

                // next has already moved on, hence next - 1. Merging takes place in reference
                // space, and the hook sees the point before the transform.
                p = hooked (p.x, jmin (p.y, highest), i, next - 1);
                cps.push_back (p.transformedBy (transform));
                return true;
            }
            return false;
        };

        for (auto& bar : row)
        {
            // Keep one point beyond the segment that holds the bar.
            while (bar.x >= cps[cps.size() - 2].x && addPoint())
            {}

            // Bar centres ascend, so segment only moves forward and one pass over the points
            // serves the whole row.
            while (segment + 2 < cps.size() && bar.x >= cps[segment + 1].x)
                ++segment;

            // Past the last point its level is held, as there is no segment to interpolate.
            if (bar.x >= cps.back().x)
                bar.y = cps.back().y;
            else if (bar.x == cps[segment].x)
                bar.y = cps[segment].y;
            else
                bar.y = splineAt (cps[segment - 1], cps[segment], cps[segment + 1],
                                  cps[jmin (segment + 2, cps.size() - 1)], bar.x);

            const auto barWidth = minSpacing;
            // One pixel is left free between bars: a 20 pixel bar centred at 30 covers 20 to 39. A
            // bar below bottomY gets height 0.
            path.addRectangle (bar.x - barWidth / 2.0f, bar.y, jmax (0.0f, barWidth - 1.0f), jmax (0.0f, bottomY - bar.y));
        }
    }

    spectraUpdated (numGroups, spectra);
}

//==============================================================================
void VT_FFT_Analyser::paint (Graphics& g)
{
    for (int i = 0; i < getNumGroups(); ++i)
    {
        const auto& path = curves[(size_t) i];
        if (! isGroupVisible (i) || path.isEmpty())
            continue;

        if (fillColours[(size_t) i].getAlpha() > 0)
        {
            g.setColour (fillColours[(size_t) i]);
            g.fillPath (path);
        }

        if (strokeColours[(size_t) i].getAlpha() > 0)
        {
            g.setColour (strokeColours[(size_t) i]);
            g.strokePath (path, PathStrokeType (strokeThickness[(size_t) i], PathStrokeType::mitered, PathStrokeType::butt));
        }
    }
}

} // namespace juce
