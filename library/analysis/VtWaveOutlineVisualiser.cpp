/*
 * Draws two filled envelopes and a stroked line from column histories on a decibel scale.
 * appendColumn feeds the histories, updateTransform maps columns and decibels to pixels, and
 * buildPaths turns both into the paths of one slot, which drawFrame paints. The third history has
 * to keep the same column count as the layout, or no paths are built.
 */
#include "library/analysis/VtWaveOutlineVisualiser.h"

#include <cmath>

namespace juce
{

VtWaveOutlineVisualiser::VtWaveOutlineVisualiser (VtWaveOutlineProcessor& p) : VtWaveformVisualiser (p) {}

VtWaveOutlineVisualiser::~VtWaveOutlineVisualiser()
{
    // Both are stopped here because the path and history members of this class are gone by the
    // time the base destructor runs.
    vblank.reset();
    stopRendering();
}

float VtWaveOutlineVisualiser::decibelsOf (float value) noexcept
{
    // Zero and negative values skip the logarithm. 0.1 gives -20 dB, while 0.00001 would give -100
    // and is raised to -90.
    return value > 0.0f ? jmax (-90.0f, 20.0f * std::log10 (value)) : -90.0f;
}

void VtWaveOutlineVisualiser::setRange (float bottomDecibels, float topDecibels)
{
    bottomDb = bottomDecibels;
    topDb = topDecibels;
    // Raised after both limits are stored, so a rebuild triggered by it finds the new range.
    transformDirty = true;
}

void VtWaveOutlineVisualiser::resizeHistories (int newColumns)
{
    VtWaveformVisualiser::resizeHistories (newColumns);
    historyC.resize ((size_t) newColumns, 1.0f);
}

void VtWaveOutlineVisualiser::clearHistory()
{
    VtWaveformVisualiser::clearHistory();
    historyC.fill (1.0f);
}

void VtWaveOutlineVisualiser::appendColumn (const std::vector<float>& values)
{
    VtWaveformVisualiser::appendColumn (values);
    // A column without a third value counts as 1.0, which plots at 0 dB like the fill value of the
    // history.
    historyC.append (values.size() > 2 ? values[2] : 1.0f);
}

void VtWaveOutlineVisualiser::updateTransform()
{
    layoutBottomDb = bottomDb.load();
    layoutTopDb = topDb.load();
    const auto& l = layout;

    if (l.columns < 1)
        return;

    const auto span = layoutBottomDb - layoutTopDb;
    // For -60 to 0 dB and height 120 the span is -60 and the scale -2, so -60 dB lands at y 120
    // and 0 dB at y 0. An empty range draws flat at half height.
    const auto yScale = span != 0.0f ? l.height / span : 0.0f;
    columnTransform = AffineTransform (l.width * l.horizontalExtent / (float) l.columns, 0.0f, l.width * (1.0f - l.horizontalExtent),
                                       0.0f, yScale, span != 0.0f ? -layoutTopDb * yScale : l.height / 2.0f);
}

void VtWaveOutlineVisualiser::buildPaths (double offset, int slot)
{
    const auto C = layout.columns;

    for (auto kind : { envelopeA, outsideA, envelopeB, outsideB })
    {
        pathOf (kind, slot).clear();
        pathOf (kind, slot).preallocateSpace (4 * C + 8);
    }

    auto& line = linePaths[(size_t) slot];
    line.clear();
    line.preallocateSpace (4 * C + 8);

    // The paths were emptied above, so leaving here shows nothing instead of stale shapes.
    if (C < 1 || historyC.size() != (size_t) C)
        return;

    // The offset is applied before scaling and is therefore measured in columns, not pixels.
    const auto place = AffineTransform::translation ((float) offset, 0.0f).followedBy (columnTransform);
    constexpr float floorDb = -100.0f;

    // Runs two columns past both ends at the edge levels, so that shifting by the offset does not
    // expose a gap.
    const auto trace = [C] (Path& p, const ColumnRing& h) {
        p.lineTo (-2.0f, decibelsOf (h[0]));
        p.lineTo (0.0f, decibelsOf (h[0]));

        for (int i = 1; i < C; ++i)
            p.lineTo ((float) i, decibelsOf (h[(size_t) i]));

        p.lineTo ((float) C + 2.0f, decibelsOf (h[(size_t) C - 1]));
    };

    for (auto [kind, history] : { std::pair<PathKind, const ColumnRing*> { envelopeA, &historyA },
                                  std::pair<PathKind, const ColumnRing*> { envelopeB, &historyB } })
    {
        auto& p = pathOf (kind, slot);
        p.startNewSubPath (-2.0f, floorDb);
        trace (p, *history);
        p.lineTo ((float) C + 2.0f, floorDb);
        p.closeSubPath();
        p.applyTransform (place);
    }

    Path open;
    open.preallocateSpace (4 * C + 8);
    open.startNewSubPath (-2.0f, decibelsOf (historyC[0]));
    trace (open, historyC);
    // Transformed before stroking, so the line is 2 units thick in the drawing space; stroked
    // first, its width would be distorted by the unequal axis scales.
    open.applyTransform (place);
    PathStrokeType (2.0f, PathStrokeType::mitered, PathStrokeType::butt).createStrokedPath (line, open);

    makeOutside (outsideA, envelopeA, slot);
    makeOutside (outsideB, envelopeB, slot);
}

void VtWaveOutlineVisualiser::drawFrame (Graphics& g)
{
    const auto slot = slotToShow();

    if (slot < 0)
        return;

    g.setColour (colourA);
    g.fillPath (pathOf (envelopeA, slot));
    g.setColour (colourB);
    g.fillPath (pathOf (envelopeB, slot));
    g.setColour (colourC);
    g.strokePath (pathOf (envelopeB, slot), PathStrokeType (1.0f));
    g.setColour (colourD);
    g.fillPath (linePaths[(size_t) slot]);
}

} // namespace juce
