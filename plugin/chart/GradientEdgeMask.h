#pragma once

#include <JuceHeader.h>
#include <array>

/** Darkens a view's content towards a colour at some of its four edges: a solid
    band at the very edge, then a linear fade to transparent. Widths are pixels;
    every group of four is in the order bottom, top, left, right.
    The gradients are also kept, for a mask component that paints them itself. */
struct GradientEdgeMask
{
    enum Edge { bottom = 0, top, left, right, numEdges };

    std::array<juce::ColourGradient, numEdges> edgeGradients;
    std::array<int, numEdges> fadeWidths { 80, 80, 80, 80 };
    std::array<int, numEdges> solidWidths { 0, 0, 0, 0 };
    int width = 0, height = 0;
    std::array<bool, numEdges> edgeEnabled { true, false, false, false };

    void setFadeWidths (int bottomWidth, int topWidth, int leftWidth, int rightWidth);
    void setSolidWidths (int bottomWidth, int topWidth, int leftWidth, int rightWidth);
    void setSize (int newWidth, int newHeight);
    /** Which edges are painted; stores only. */
    void setEdges (bool bottomOn, bool topOn, bool leftOn, bool rightOn);

    /** Each enabled edge in the order left, top, right, bottom. */
    void paint (juce::Graphics&, const juce::Colour&) const;

    /** Lays each kept gradient between the ends of its edge's fade band, keeping its colours. */
    void update();
};
