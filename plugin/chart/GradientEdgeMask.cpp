/*
 * Holds the fade and solid widths of four edges and serves two kinds of painting. paint copies the
 * fields into a temporary library fade and draws with that, without using the kept gradients.
 * Changes of width or size go through update, which moves the ends of those gradients for whoever
 * paints them directly.
 */
#include "plugin/chart/GradientEdgeMask.h"
#include "library/analysis/VT_FFT_EdgeFade.h"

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

void GradientEdgeMask::setSize (int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    update();
}

void GradientEdgeMask::setEdges (bool b, bool t, bool l, bool r)
{
    // The gradient ends depend on widths and size alone, so no update is needed.
    edgeEnabled = { b, t, l, r };
}

void GradientEdgeMask::paint (juce::Graphics& g, const juce::Colour& colour) const
{
    // The painting is the analysis library's edge fade; this record only keeps its own field layout.
    juce::VT_FFT_EdgeFade fade;
    fade.fadeBottom = fadeWidths[bottom];   fade.marginBottom = solidWidths[bottom];   fade.bottom = edgeEnabled[bottom];
    fade.fadeTop = fadeWidths[top];         fade.marginTop = solidWidths[top];         fade.top = edgeEnabled[top];
    fade.fadeLeft = fadeWidths[left];       fade.marginLeft = solidWidths[left];       fade.left = edgeEnabled[left];
    fade.fadeRight = fadeWidths[right];     fade.marginRight = solidWidths[right];     fade.right = edgeEnabled[right];
    fade.setSize (width, height);
    fade.paint (g, colour);
}

void GradientEdgeMask::update()
{
    const auto w = (float) width, h = (float) height;
    auto f = [this] (Edge e) { return (float) fadeWidths[(size_t) e]; };
    auto s = [this] (Edge e) { return (float) solidWidths[(size_t) e]; };

    // The rows must follow the order of Edge. With height 200, solid 10 and fade 80, the bottom
    // gradient runs from 110 to 190 and the top one from 10 to 90. The first point is therefore
    // the inner end at bottom and right, but the outer end at top and left.
    const std::array<std::pair<juce::Point<float>, juce::Point<float>>, numEdges> ends {{
        { { 0.0f, h - s (bottom) - f (bottom) }, { 0.0f, h - s (bottom) } },
        { { 0.0f, s (top) },                     { 0.0f, s (top) + f (top) } },
        { { s (left), 0.0f },                    { s (left) + f (left), 0.0f } },
        { { w - s (right) - f (right), 0.0f },   { w - s (right), 0.0f } } }};

    for (size_t e = 0; e < (size_t) numEdges; ++e)
    {
        auto& old = edgeGradients[e];
        // Only colours 0 and 1 are carried over, one to each end. A gradient without colours gets
        // transparent black.
        const auto first = old.getNumColours() > 0 ? old.getColour (0) : juce::Colours::transparentBlack;
        const auto second = old.getNumColours() > 1 ? old.getColour (1) : juce::Colours::transparentBlack;
        old = juce::ColourGradient (first, ends[e].first, second, ends[e].second, false);
    }
}
