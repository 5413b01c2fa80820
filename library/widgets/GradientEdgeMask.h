#pragma once

#include <JuceHeader.h>
#include <array>

namespace juce
{

/** Fades along the edges of an area: per edge a solid band at the very edge
    and a fade band inside it. paint draws every enabled edge in one colour,
    fading to transparent inwards; the stored gradients (kept in step with the
    bands by update) carry colours of their own for VtGradientMaskComponent.
    Arrays run bottom, top, left, right. */
struct GradientEdgeMask
{
    enum Edge
    {
        bottom,
        top,
        left,
        right,
        numEdges
    };

    std::array<ColourGradient, numEdges> edgeGradients;
    std::array<int, numEdges> fadeWidths { 80, 80, 80, 80 };
    std::array<int, numEdges> solidWidths { 0, 0, 0, 0 };
    int width = 0, height = 0;
    std::array<bool, numEdges> edgeEnabled { true, false, false, false };

    void setFadeWidths (int bottomWidth, int topWidth, int leftWidth, int rightWidth);
    void setSolidWidths (int bottomWidth, int topWidth, int leftWidth, int rightWidth);
    void setSize (int newWidth, int newHeight);
    void setEdges (bool bottomOn, bool topOn, bool leftOn, bool rightOn);
    /** The colours of an edge's stored gradient at its outer and inner end
        (left and top: start, end; right and bottom: the other way round, as
        the gradient runs left to right and top to bottom). */
    void setEdgeColours (Edge, Colour gradientStart, Colour gradientEnd);

    void paint (Graphics&, const Colour&) const;
    /** Rebuilds each stored gradient between the ends of its fade band, keeping its colours. */
    void update();

    /** Edges in painting order. */
    static constexpr std::array<Edge, numEdges> paintOrder { left, top, right, bottom };
    /** Whether the colour sits at the gradient's start (left, top) or its end. */
    static bool colourAtStart (Edge e) noexcept { return e == left || e == top; }

    Rectangle<int> getSolidBand (Edge) const noexcept;
    Rectangle<int> getFadeBand (Edge) const noexcept;
    /** The two ends of the fade band, from left to right or top to bottom. */
    std::pair<Point<float>, Point<float>> getFadeEnds (Edge) const noexcept;
};

} // namespace juce
