/*
 * Keeps the dB-to-pixel transform in step with the dB range and the height, and strokes paths
 * through it. Paths already built are left as they are, so a rebuildPath has to follow a change.
 */
#include "plugin/chart/GraphNodeWithPath.h"

void GraphNodeWithPath::setDbRange (juce::Range<float> range, bool propagate)
{
    GraphNode::setDbRange (range, propagate);
    updateDbToPixel();
}

void GraphNodeWithPath::setSize (int w, int h, bool propagate)
{
    GraphNode::setSize (w, h, propagate);

    if (! canMapDb())
        return;

    // A curve of one point per column is rebuilt at every change; with this much
    // room (3.2 floats per column) rebuilding it never reallocates.
    const auto room = juce::roundToInt (3.2 * width);
    firstPath.preallocateSpace (room);
    secondPath.preallocateSpace (room);
    strokeScratch.preallocateSpace (room);
    updateDbToPixel();
}

void GraphNodeWithPath::updateDbToPixel()
{
    if (! canMapDb())
        return;

    const auto k = (float) height / dbRange.getLength();
    // The minus sign turns rising levels into falling rows. Height 240 with -12 to 12 dB gives k =
    // 10, so 12 dB lands on row 0, 0 dB on row 120 and -12 dB on row 240; columns pass through
    // unchanged.
    dbToPixel = juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, -k, dbRange.getEnd() * k);
}

void GraphNodeWithPath::strokeInPlace (juce::Path& path, float thickness)
{
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (strokeScratch, path, dbToPixel);
    path.swapWithPath (strokeScratch);
}

void GraphNodeWithPath::copyPath (juce::Path& dest, const juce::Path& source)
{
    dest.clear();
    dest.addPath (source);
}
