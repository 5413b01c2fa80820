#include "plugin/chart/SpectrumComposite.h"

#include <cmath>
#include <limits>

namespace
{
using juce::PixelARGB;
using juce::PixelRGB;

// Antiderivative of the clamp of u to 0 .. 1.
float clampIntegral (float u) noexcept
{
    return u <= 0.0f ? 0.0f : (u >= 1.0f ? u - 0.5f : 0.5f * u * u);
}

// The row a value falls in, and the first row at or past it, for a value held
// to whole bounds first (which floors and ceils alike): no call into the maths
// library, which a column asks for a dozen times.
inline int floorHeld (float y, float lo, float hi) noexcept
{
    const auto v = juce::jlimit (lo, hi, y);
    const auto i = (int) v;
    return (float) i > v ? i - 1 : i;
}

inline int ceilHeld (float y, float lo, float hi) noexcept
{
    const auto v = juce::jlimit (lo, hi, y);
    const auto i = (int) v;
    return (float) i < v ? i + 1 : i;
}

// As a path fill blends a pixel of this coverage: fully, by a level, or not.
void blendCovered (PixelARGB& p, const PixelARGB& colour, float coverage) noexcept
{
    const auto level = (int) (coverage * 255.0f + 0.5f);

    if (level >= 255)
        p.blend (colour);
    else if (level > 0)
        p.blend (colour, (juce::uint32) level);
}
} // namespace

float SpectrumComposite::coverageBelow (float ya, float yb, int row) noexcept
{
    // The part of the row below the line at t is clamp (row + 1 - y (t)); its
    // mean over the column, with y linear in t, is exact from the antiderivative.
    const auto f0 = (float) row + 1.0f - ya, f1 = (float) row + 1.0f - yb;
    const auto d = f1 - f0;

    if (std::abs (d) < 1.0e-4f)
        return juce::jlimit (0.0f, 1.0f, 0.5f * (f0 + f1));

    return (clampIntegral (f1) - clampIntegral (f0)) / d;
}

bool SpectrumComposite::Column::operator== (const Column& o) const noexcept
{
    return present == o.present && ya == o.ya && yb == o.yb && halfLine == o.halfLine && halfBand == o.halfBand && dropTop == o.dropTop && dropWidth == o.dropWidth;
}

juce::Range<int> SpectrumComposite::Column::rows (int h) const noexcept
{
    auto top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();

    if (present)
    {
        top = juce::jmin (ya, yb) - halfLine;
        bottom = juce::jmax (ya, yb) + halfLine;
    }

    if (dropWidth > 0.0f)
    {
        top = juce::jmin (top, dropTop);
        bottom = (float) h;
    }

    if (! (top <= bottom))
        return { h, h };

    // A line far outside the view is held to it before it becomes a row.
    return { floorHeld (top, 0.0f, (float) h), ceilHeld (bottom, 0.0f, (float) h) };
}

//==============================================================================
void SpectrumComposite::setLayers (juce::Image newBack, juce::Image newFront)
{
    jassert (newBack.getBounds() == newFront.getBounds());
    width = newBack.getWidth();
    height = newBack.getHeight();
    back = newBack.convertedToFormat (juce::Image::RGB);
    front = newFront.convertedToFormat (juce::Image::ARGB);
    picture = width > 0 && height > 0 ? juce::Image (juce::Image::RGB, width, height, false) : juce::Image();

    for (auto& s : shown)
        s.assign ((size_t) juce::jmax (0, width), Column {});

    recomposeAll = true;
}

void SpectrumComposite::setStyle (int curve, Style style)
{
    styles[(size_t) curve] = style;
    fills[(size_t) curve] = PixelARGB (style.fill.getPixelARGB());
    outlines[(size_t) curve] = PixelARGB (style.outline.getPixelARGB());
    recomposeAll = true;
}

SpectrumComposite::Column SpectrumComposite::columnOf (int curve, int x) const noexcept
{
    Column c;
    const auto& e = next[(size_t) curve].edges;
    const auto columns = (int) e.size() - 1;

    if (columns < 1)
        return c;

    const auto half = styles[(size_t) curve].outlineThickness * 0.5f;

    if (x < columns)
    {
        c.present = true;
        c.ya = e[(size_t) x];
        c.yb = e[(size_t) x + 1];

        // A band of the thickness across the line is this tall where it slopes.
        if (half > 0.0f)
        {
            c.halfLine = half;
            c.halfBand = half * std::sqrt (1.0f + (c.yb - c.ya) * (c.yb - c.ya));
        }
    }

    // The outline goes down from the curve's last point to below the view.
    if (half > 0.0f && next[(size_t) curve].dropsAtEnd)
    {
        const auto end = (float) columns;
        const auto overlap = juce::jmin ((float) x + 1.0f, end + half) - juce::jmax ((float) x, end - half);

        if (overlap > 0.0f)
        {
            c.dropWidth = juce::jmin (1.0f, overlap);
            c.dropTop = e.back() - half;
        }
    }

    return c;
}

void SpectrumComposite::composeColumn (juce::Image::BitmapData& backPixels, juce::Image::BitmapData& frontPixels,
                                       juce::Image::BitmapData& picturePixels, int x, juce::Range<int> rowRange,
                                       const Column* lines) const noexcept
{
    // Rows above a line's lowest row are clear of it and rows past its highest
    // fully below: only the rows between need its coverage worked out.
    struct Rows
    {
        int clearUntil, fullFrom;
        float top, bottom;
    };

    std::array<Rows, maxCurves> fillRows, bandRows;

    for (size_t k = 0; k < (size_t) maxCurves; ++k)
    {
        const auto& line = lines[k];
        const auto top = juce::jmin (line.ya, line.yb), bottom = juce::jmax (line.ya, line.yb);
        const auto lowest = -1.0f, highest = (float) height + 1.0f;
        fillRows[k] = { floorHeld (top, lowest, highest), ceilHeld (bottom, lowest, highest), top, bottom };
        bandRows[k] = { floorHeld (top - line.halfLine, lowest, highest), ceilHeld (bottom + line.halfLine, lowest, highest), top - line.halfLine, bottom + line.halfLine };
    }

    for (auto row = rowRange.getStart(); row < rowRange.getEnd(); ++row)
    {
        PixelARGB p;
        p.set (*reinterpret_cast<const PixelRGB*> (backPixels.getPixelPointer (x, row)));

        for (size_t k = 0; k < (size_t) maxCurves; ++k)
        {
            const auto& line = lines[k];

            if (line.present && row >= fillRows[k].clearUntil)
                blendCovered (p, fills[k], row >= fillRows[k].fullFrom ? 1.0f : coverageBelow (line.ya, line.yb, row));

            if (styles[k].outlineThickness <= 0.0f)
                continue;

            auto band = 0.0f;

            if (line.present && row >= bandRows[k].clearUntil && row < bandRows[k].fullFrom)
            {
                // A steep segment's band would reach far past its ends: it is
                // held to the rows the segment spans, half a line beyond.
                const auto inside = juce::jlimit (0.0f, 1.0f, juce::jmin ((float) row + 1.0f, bandRows[k].bottom) - juce::jmax ((float) row, bandRows[k].top));
                band = inside * (coverageBelow (line.ya - line.halfBand, line.yb - line.halfBand, row) - coverageBelow (line.ya + line.halfBand, line.yb + line.halfBand, row));
            }

            if (line.dropWidth > 0.0f)
                band = juce::jmax (band, line.dropWidth * juce::jlimit (0.0f, 1.0f, (float) row + 1.0f - line.dropTop));

            blendCovered (p, outlines[k], band);
        }

        const auto& over = *reinterpret_cast<const PixelARGB*> (frontPixels.getPixelPointer (x, row));

        if (over.getAlpha() != 0)
            p.blend (over);

        reinterpret_cast<PixelRGB*> (picturePixels.getPixelPointer (x, row))->set (p);
    }
}

void SpectrumComposite::update (juce::RectangleList<int>& changed)
{
    if (! picture.isValid())
        return;

    juce::Image::BitmapData backPixels (back, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData frontPixels (front, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData picturePixels (picture, juce::Image::BitmapData::readWrite);
    std::array<Column, maxCurves> lines;

    for (int stripX = 0; stripX < width; stripX += stripWidth)
    {
        const auto stripEnd = juce::jmin (width, stripX + stripWidth);
        auto stripLo = height, stripHi = 0;

        for (int x = stripX; x < stripEnd; ++x)
        {
            std::array<juce::Range<int>, maxCurves> spans;

            for (size_t k = 0; k < (size_t) maxCurves; ++k)
            {
                auto& was = shown[k][(size_t) x];
                lines[k] = columnOf ((int) k, x);

                if (lines[k] == was && ! recomposeAll)
                    continue;

                // From the old line's rows to the new one's (a column without
                // a line counts as one at the bottom: every row below a fill
                // that comes or goes changes).
                const auto before = was.rows (height), after = lines[k].rows (height);
                spans[k] = { juce::jmin (before.getStart(), after.getStart()), juce::jmax (before.getEnd(), after.getEnd()) };
                was = lines[k];
            }

            if (recomposeAll)
                spans = { juce::Range<int> (0, height), juce::Range<int>() };

            // The rows between two curves apart from each other stay as they
            // were: each curve's rows are composed on their own, unless the
            // rows between are fewer than a column's set-up is worth.
            constexpr int rowsWorthASetUp = 4;
            static_assert (maxCurves == 2, "spans are paired");

            if (spans[0].isEmpty())
                std::swap (spans[0], spans[1]);
            else if (! spans[1].isEmpty() && juce::jmax (spans[0].getStart(), spans[1].getStart()) - juce::jmin (spans[0].getEnd(), spans[1].getEnd()) <= rowsWorthASetUp)
                spans = { spans[0].getUnionWith (spans[1]), juce::Range<int>() };

            for (const auto& span : spans)
            {
                if (span.isEmpty())
                    continue;

                composeColumn (backPixels, frontPixels, picturePixels, x, span, lines.data());
                stripLo = juce::jmin (stripLo, span.getStart());
                stripHi = juce::jmax (stripHi, span.getEnd());
            }
        }

        if (stripLo < stripHi)
            addMerged ({ stripX, stripLo, stripEnd - stripX, stripHi - stripLo });
    }

    for (const auto& r : areas)
        changed.addWithoutMerging (r);

    areas.clear();
    recomposeAll = false;
}

void SpectrumComposite::addMerged (juce::Rectangle<int> strip)
{
    // Every rectangle of a repaint is a clip edge for each layer drawn into it,
    // on every row: one taller rectangle costs less than two until the rows it
    // adds outweigh that, about half a column of strips.
    if (! areas.empty())
    {
        auto& last = areas.back();
        const auto joined = last.getUnion (strip);

        if (last.getRight() == strip.getX() && (juce::int64) joined.getWidth() * joined.getHeight() - (juce::int64) last.getWidth() * last.getHeight() - (juce::int64) strip.getWidth() * strip.getHeight() <= (juce::int64) stripWidth * height / 2)
        {
            last = joined;
            return;
        }
    }

    areas.push_back (strip);
}
