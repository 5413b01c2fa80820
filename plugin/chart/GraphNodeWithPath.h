#pragma once

#include "plugin/chart/GraphNode.h"

/** A node that draws paths in dB over pixel columns: dbToPixel maps a point
    (column, level in dB) to pixels, the top of the dB range at row 0 and its
    bottom at the node's height. It stays the identity while the node has no
    height or the dB range is empty, so nothing divides by zero. */
class GraphNodeWithPath : public GraphNode
{
public:
    void setDbRange (juce::Range<float> range, bool propagate) override;
    void setSize (int width, int height, bool propagate) override;

    const juce::Path& getFirstPath() const noexcept { return firstPath; }
    const juce::Path& getSecondPath() const noexcept { return secondPath; }
    const juce::AffineTransform& getDbToPixel() const noexcept { return dbToPixel; }

protected:
    bool canMapDb() const noexcept { return height >= 1 && dbRange.getLength() > 0.0f; }
    void updateDbToPixel();
    /** Replaces a path by its outline, stroked in pixels through dbToPixel.
        The outline is built in a kept second buffer and swapped in, so neither
        buffer loses its room between rebuilds. */
    void strokeInPlace (juce::Path& path, float thickness);
    /** Makes dest a copy of source in dest's own, kept storage. */
    static void copyPath (juce::Path& dest, const juce::Path& source);

    juce::Path firstPath;
    juce::Path secondPath;
    juce::AffineTransform dbToPixel;

private:
    juce::Path strokeScratch;
};
