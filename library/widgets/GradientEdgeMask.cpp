/*
 * Computes the solid and fade bands of four edges from the area's size and paints them. Setters
 * that move a band or change its colours call update, which lays the stored gradients along the
 * new bands. Painting builds its own gradients from the colour it is given and shares only the
 * band geometry with the stored ones.
 */
#include "library/widgets/GradientEdgeMask.h"

namespace juce
{

namespace
{
Colour stopColour (const ColourGradient& g, int index)
{
    // A default-built gradient has no stops, so its ends read as transparent black until colours
    // are set.
    return index < g.getNumColours() ? g.getColour (index) : Colour();
}
}

void GradientEdgeMask::setFadeWidths (int b, int t, int l, int r)
{
    fadeWidths = { b, t, l, r };
    update();
}

void GradientEdgeMask::setSolidWidths (int b, int t, int l, int r)
{
    solidWidths = { b, t, l, r };
    update();
}

void GradientEdgeMask::setSize (int w, int h)
{
    width = w;
    height = h;
    update();
}

void GradientEdgeMask::setEdges (bool b, bool t, bool l, bool r)
{
    // No update is needed, since no band depends on which edges are on.
    edgeEnabled = { b, t, l, r };
}

void GradientEdgeMask::setEdgeColours (Edge e, Colour gradientStart, Colour gradientEnd)
{
    auto& g = edgeGradients[(size_t) e];
    g.clearColours();
    g.addColour (0.0, gradientStart);
    g.addColour (1.0, gradientEnd);
    update();
}

Rectangle<int> GradientEdgeMask::getSolidBand (Edge e) const noexcept
{
    const auto s = solidWidths[(size_t) e];

    switch (e)
    {
        case left: return { 0, 0, s, height };
        case top: return { 0, 0, width, s };
        case right: return { width - s, 0, s, height };
        case bottom: return { 0, height - s, width, s };
        case numEdges: break;
    }
    return {};
}

Rectangle<int> GradientEdgeMask::getFadeBand (Edge e) const noexcept
{
    const auto s = solidWidths[(size_t) e], f = fadeWidths[(size_t) e];

    switch (e)
    {
        case left: return { s, 0, f, height };
        case top: return { 0, s, width, f };
        // Measured back from the far side: width 200, solid 10 and fade 80 put the fade at 110 to
        // 190 and the solid band at 190 to 200.
        case right: return { width - s - f, 0, f, height };
        case bottom: return { 0, height - s - f, width, f };
        case numEdges: break;
    }
    return {};
}

std::pair<Point<float>, Point<float>> GradientEdgeMask::getFadeEnds (Edge e) const noexcept
{
    const auto band = getFadeBand (e).toFloat();
    const bool vertical = e == top || e == bottom;
    // Both points lie on one side of the band, so the gradient runs straight across it and is
    // constant along the edge.
    return { band.getTopLeft(), vertical ? band.getBottomLeft() : band.getTopRight() };
}

void GradientEdgeMask::update()
{
    for (int i = 0; i < numEdges; ++i)
    {
        auto& g = edgeGradients[(size_t) i];
        // The colours are copied out first, because the assignment below replaces the whole
        // gradient.
        const auto first = stopColour (g, 0), second = stopColour (g, 1);
        const auto [from, to] = getFadeEnds ((Edge) i);
        g = ColourGradient (first, from, second, to, false);
    }
}

void GradientEdgeMask::paint (Graphics& g, const Colour& colour) const
{
    for (auto e : paintOrder)
    {
        if (! edgeEnabled[(size_t) e])
            continue;

        if (solidWidths[(size_t) e] > 0)
        {
            g.setColour (colour);
            g.fillRect (getSolidBand (e));
        }

        // Tested after the solid band is drawn, so an edge with a fade width of 0 still shows its
        // solid part.
        const auto band = getFadeBand (e);

        if (band.isEmpty())
            continue;

        const auto [from, to] = getFadeEnds (e);
        // Same colour at zero alpha, so the fade changes opacity and not hue.
        const auto clear = colour.withAlpha (0.0f);
        g.setGradientFill (colourAtStart (e) ? ColourGradient (colour, from, clear, to, false)
                                             : ColourGradient (clear, from, colour, to, false));
        g.fillRect (band);
    }
}

} // namespace juce
