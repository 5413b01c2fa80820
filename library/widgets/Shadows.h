#pragma once

#include <JuceHeader.h>

namespace juce
{

/** How a soft shadow looks: its colour (whose alpha scales the whole shadow), the
    displacement of the shadow shape, the blur radius (0 or less: hard edges) and
    how far the shape grows beyond the path outline. Users change the fields
    freely between draws. */
struct ShadowParams
{
    ShadowParams() = default;
    ShadowParams (Colour c, Point<int> o, int r, int s) : colour (c), offset (o), radius (r), spread (s) {}

    Colour colour;
    Point<int> offset;
    int radius = 0;
    int spread = 0;
};

/** Shades the inside of the path as if it were a hollow lit from the offset
    direction: an offset of (0, 2) darkens the top inner edge. The context's
    clip, colour and transform are left as they were. */
void drawInnerShadow (const ShadowParams&, Graphics&, const Path&);

/** Draws the shadow of the path under or around it. Unclipped, the shadow also
    covers the shape and the context keeps the shadow colour as its current
    colour; clipped, only the outside of the shape is shaded and the context is
    left as it was. */
void drawDropShadow (const ShadowParams&, Graphics&, const Path&, bool drawUnclipped);

/** Blurs a single-channel image in place with a stack blur. The radius is
    clamped to 2..254; the cost per pixel does not depend on it. */
void stackBlurSingleChannel (Image&, unsigned int radius);

/** Blurs a single-channel image in place by passes of the rounded mean of
    each pixel and its two neighbours (one at an edge): all passes along the
    rows, then all down the columns. An image of 2 pixels or less in either
    direction is left alone. */
void tripletBlurSingleChannel (Image&, int passes);

/** The soft shadow of juce::DropShadow::drawForPath (colour, radius, no
    offset), pixel for pixel: the path's mask blurred by 2 x radius triplet
    passes, drawn in the colour. The same arithmetic in memory order, about
    ten times faster at the radii the panels use. The context keeps the colour. */
void drawTripletBlurShadow (Graphics&, const Path&, Colour, int radius);

} // namespace juce
