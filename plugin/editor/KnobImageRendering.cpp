/*
 * Paints the layers of a rotary knob and of a round button into separate transparent images. A
 * geometry object turns one size into all the lengths, and each render function draws its layer
 * from these, so layers made from the same geometry fit together. Metal effects go through
 * renderConicGradientImage, which colours pixels by angle, and grained faces through
 * makeGrainImage, which draws from a generator the caller passes in. That generator's state
 * carries over from one image to the next, so the order of the calls changes the grain. A size
 * below one pixel gives an invalid image, which the functions return early.
 */
#include "plugin/editor/KnobImageRendering.h"

#include <array>
#include <cmath>
#include <vector>

using namespace juce;

namespace
{
constexpr float pi = MathConstants<float>::pi;

// The remainder of a negative number is negative in C++, so it is lifted by n: -3 with n = 10
// gives 7. n must be positive.
int wrapIndex (int i, int n) noexcept
{
    i %= n;
    return i < 0 ? i + n : i;
}

Rectangle<float> square (float x, float y, float side) { return { x, y, side, side }; }

Path ellipse (Rectangle<float> bounds)
{
    Path p;
    p.addEllipse (bounds);
    return p;
}

const Colour transparentBlack { (uint32) 0x00000000u };
}

//==============================================================================
void renderConicGradientImage (Graphics& g, const ColourGradient& gradient,
                               float d, float area, float offsetX, float offsetY, float ringWidth)
{
    // The image has whole pixels while d keeps its fraction; the angles below are measured round d
    // / 2, not round the image's centre.
    const int n = KnobImages::roundEven (d);
    auto conic = KnobImages::makeImage (n, n);
    if (! conic.isValid())
        return;

    // A ring as wide as the radius would leave no hole, so such a width, like zero, selects the
    // full disc: with d = 100, a width of 10 gives a ring and 50 a disc.
    const bool ringMode = ringWidth > 0.0f && ringWidth < d * 0.5f;

    // In ring mode only the pixels under the ring are computed: the ring is
    // the conic image seen through the alpha of an antialiased ellipse outline.
    Image mask;
    if (ringMode)
    {
        mask = KnobImages::makeImage (n, n);
        Graphics mg (mask);
        mg.setColour (Colours::black);
        // A stroke is centred on its outline, so the outline is inset by half the width. With n =
        // 100 and a width of 10 it starts at 5 and the stroke covers 0 to 10, touching the image's
        // edge without being cut.
        mg.drawEllipse (ringWidth * 0.5f, ringWidth * 0.5f, (float) n - ringWidth, (float) n - ringWidth, ringWidth);
    }

    // The table is premultiplied and the pixels are premultiplied once more:
    // translucent entries come out darker, which the artwork relies on.
    HeapBlock<PixelARGB> table;
    // For white at alpha 128 the table holds channels of 128, and the second pass brings them to
    // about 64. Opaque entries stay as they are.
    const int entries = gradient.createLookupTable (AffineTransform(), table);
    for (int i = 0; i < entries; ++i)
        table[i] = Colour (table[i].getInARGBMaskOrder()).getPixelARGB();

    // Offsets move whole pixels and wrap any number of times.
    const int ox = (int) KnobImages::roundAway (offsetX);
    const int oy = (int) KnobImages::roundAway (offsetY);
    const float half = d * 0.5f;

    {
        // The pixel accessors live in a block of their own so that they are released before the
        // finished image is drawn below.
        Image::BitmapData pixels (conic, Image::BitmapData::readWrite);
        std::unique_ptr<Image::BitmapData> coverage;
        if (ringMode)
            coverage = std::make_unique<Image::BitmapData> (mask, Image::BitmapData::readOnly);

        // The wrapped columns are the same for every row, so they are worked out once.
        std::vector<int> targetColumn ((size_t) n);
        for (int x = 0; x < n; ++x)
            targetColumn[(size_t) x] = wrapIndex (x + ox, n);

        for (int y = 0; y < n; ++y)
        {
            // The colour is computed for (x, y) but stored at the wrapped position, where the mask
            // is read too. Offsets therefore shift the gradient while the ring stays in place.
            const int ty = wrapIndex (y + oy, n);
            for (int x = 0; x < n; ++x)
            {
                const int tx = targetColumn[(size_t) x];
                uint8 alpha = 255;
                // Pixels outside the ring skip the arctangent and stay transparent, because
                // makeImage clears the image.
                if (coverage != nullptr && (alpha = reinterpret_cast<const PixelARGB*> (coverage->getPixelPointer (tx, ty))->getAlpha()) == 0)
                    continue;

                // t runs clockwise from the left: 0.25 is the top, 0.5 the right, 0.75 the bottom,
                // and 1 meets 0 at the left again. Stop positions in the gradients passed in are
                // to be read this way; the direction between the gradient's end points plays no
                // part.
                const float t = (std::atan2 ((float) y - half, (float) x - half) + pi) / (2.0f * pi);
                // With 256 entries, t = 0.25 gives 63.75 and so entry 64. The limit keeps a
                // rounding error in t from reading outside the table.
                auto pixel = table[jlimit (0, entries - 1, KnobImages::roundEven ((float) (entries - 1) * t))];
                // Partly covered pixels at the ring's edges are scaled by the mask, which keeps
                // them antialiased.
                if (alpha != 255)
                    pixel.multiplyAlpha (alpha);
                *reinterpret_cast<PixelARGB*> (pixels.getPixelPointer (tx, ty)) = pixel;
            }
        }
    }

    // Centres the image in a square of side area: an area of 117 and a d of 99.72 leave 8.64 on
    // each side, so it is drawn at 9.
    const int q = (int) KnobImages::roundAway ((area - d) * 0.5f);
    // The disc still has the square's corners, which the clip cuts off. The clip stays on g after
    // the return, so a caller must draw a disc last, as renderCapSheen does, or save the state
    // first.
    if (! ringMode)
        g.reduceClipRegion (ellipse (square ((float) q, (float) q, (float) n)));
    g.drawImageAt (conic, q, q);
}

// Draws a glowing lamp, keeping an image that already has the right width. The colour is not
// compared, so a change of colour needs an invalid image passed in.
void renderLampImage (Image& image, float radius, Colour colour)
{
    const int a = (int) KnobImages::roundAway (2.0 * radius);
    if (image.isValid() && image.getWidth() == a)
        return;

    image = KnobImages::makeImage (a, a);
    if (! image.isValid())
        return;

    const float side = (float) a;
    const float u = side / 15.0f;
    const float c = side * 0.5f;
    Graphics g (image);

    // The glow is solid to 45 % of the radius and then fades to the same colour at zero alpha, so
    // its hue holds to the rim.
    ColourGradient glow (colour, c, c, colour.withAlpha ((uint8) 0), 0.0f, c, true);
    glow.addColour (0.45, colour);
    g.setGradientFill (glow);
    g.fillEllipse (0.0f, 0.0f, side, side);

    // A lighter, opaque tint of the colour. The comparisons cap the sums at 255 before they are
    // narrowed to 8 bits: green 40 becomes 211, while green 100 becomes 255 instead of wrapping
    // round from 271.
    const auto pale = Colour ((uint8) colour.getRed(),
                              (uint8) (colour.getGreen() < 85 ? colour.getGreen() + 171 : 255),
                              (uint8) (colour.getBlue() < 127 ? colour.getBlue() + 129 : 255),
                              (uint8) 255);

    // The body fills the middle half of the lamp, and its gradient ends exactly at the body's
    // edge.
    const auto body = square (side * 0.25f, side * 0.25f, side * 0.5f);
    g.setGradientFill (ColourGradient (pale, c, c, colour, side * 0.25f, c, true));
    g.fillEllipse (body);

    g.setColour (pale);
    g.drawEllipse (body, 0.75f * u);
}

//==============================================================================
namespace KnobImages
{

namespace
{
using BitMatrix = std::array<uint32_t, 32>;

// Multiplies a bit matrix by a bit vector, where addition is exclusive or. Each set bit of v picks
// one column: v = 5 gives m[0] ^ m[2].
uint32_t applyBits (const BitMatrix& m, uint32_t v) noexcept
{
    uint32_t result = 0;
    for (int i = 0; i < 32; ++i)
        if (((v >> i) & 1u) != 0)
            result ^= m[(size_t) i];
    return result;
}
}

Grain::Leap::Leap (uint64_t draws) noexcept
{
    // A step is linear over the 32 state bits, so it is a 32 x 32 bit matrix;
    // draws steps are that matrix to the power draws, built by squaring.
    BitMatrix power;
    for (int i = 0; i < 32; ++i)
    {
        // Stepping a state with one bit set yields that bit's column. The result starts as the
        // identity, so a leap of 0 draws changes nothing.
        power[(size_t) i] = step (1u << i);
        columns[(size_t) i] = 1u << i;
    }

    for (; draws != 0; draws >>= 1)
    {
        // Each set bit of draws applies the current power: 5 is binary 101, so the one-step and
        // four-step matrices are applied. Their order does not matter, as powers of one matrix
        // commute.
        if ((draws & 1u) != 0)
            for (auto& c : columns)
                c = applyBits (power, c);
        // Squaring reads the whole of power for every column, so the result needs an array of its
        // own.
        BitMatrix squared;
        for (size_t i = 0; i < 32; ++i)
            squared[i] = applyBits (power, power[i]);
        power = squared;
    }
}

// Building a leap is the costly part; one that is kept can be applied to any number of generators,
// whereas the overload below builds a new one on each call.
void Grain::skip (const Leap& leap) noexcept { state = applyBits (leap.columns, state); }

void Grain::skip (uint64_t draws) noexcept { skip (Leap (draws)); }

// The pixels start cleared, which the drawing code relies on wherever it paints nothing.
Image makeImage (int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    return Image (Image::ARGB, width, height, true);
}

// For a radial gradient p1 is the centre and the distance to p2 the radius. Lists run from 0.0 to
// 1.0; renderCapRing passes an empty one and adds its stops before use.
ColourGradient makeGradient (Point<float> p1, Point<float> p2, bool radial,
                             std::initializer_list<std::pair<double, uint32_t>> stops)
{
    ColourGradient gradient;
    gradient.point1 = p1;
    gradient.point2 = p2;
    gradient.isRadial = radial;
    for (auto& stop : stops)
        gradient.addColour (stop.first, Colour ((uint32) stop.second));
    return gradient;
}

Image makeRadialDisc (int size, std::initializer_list<std::pair<double, uint32_t>> stops)
{
    auto image = makeImage (size, size);
    if (! image.isValid())
        return image;

    const float side = (float) size, c = side * 0.5f;
    Graphics g (image);
    g.setGradientFill (makeGradient ({ c, c }, { 0.0f, c }, true, stops));
    g.fillEllipse (0.0f, 0.0f, side, side);
    return image;
}

// Fills an opaque grey square with noise over a vertical ramp. It calls the generator once per
// pixel, row by row, so a size of 117 takes 13689 calls, also for pixels the caller clips away
// later.
Image makeGrainImage (int size, float lift, int base, int spread, Grain& grain)
{
    auto image = makeImage (size, size);
    if (! image.isValid())
        return image;

    Image::BitmapData pixels (image, Image::BitmapData::writeOnly);
    for (int y = 0; y < size; ++y)
    {
        // The ramp adds lift at the top and falls towards base: a lift of 12 on a base of 14
        // starts at 26.
        const int rowLevel = roundEven (lift * (1.0f - (float) y / (float) size)) + base;
        auto* row = reinterpret_cast<PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < size; ++x)
        {
            const auto level = (uint8) jlimit (0, 255, rowLevel + grain.next (spread));
            row[x].setARGB (255, level, level, level);
        }
    }
    return image;
}

//==============================================================================
KnobGeometry::KnobGeometry (int knobWidth)
    : width (knobWidth),
      scale ((float) knobWidth / 117.0f),
      radius ((float) knobWidth * 0.5f),
      border (jmax (1.0f, roundAway (27.0f * scale))),
      capDiameter (roundAway ((float) knobWidth - 2.0f * border)),
      capRadius (capDiameter * 0.5f),
      ringWidth (roundAway (1.25f * scale)),
      dotDiameter (roundAway (7.5f * scale)),
      dotDistance (9.36f * scale + capRadius),
      ledSize (roundEven (23.4f * scale)),
      capSize (roundEven (capDiameter))
{
}

// Builds the fixed part of the knob from the bottom layer up, so each step covers part of the one
// before.
Image renderBase (const KnobGeometry& k, Grain& grain)
{
    const int w = k.width;
    const float W = (float) w, s = k.scale, r = k.radius;
    auto image = makeImage (w, w);
    if (! image.isValid())
        return image;

    Graphics g (image);

    // Drop shadow under the knob.
    g.setGradientFill (makeGradient ({ r, r }, { 8.64f * s - 2.5f * s, r }, true,
                                     { { 0.0, 0xff000000u }, { 0.95, 0xff000000u }, { 1.0, 0x00000000u } }));
    // At 117 px the black is solid to about 49.7 px from the centre and gone at 52.4. The metal
    // ring's outer radius is 49.9, so just the fade shows around it.
    g.fillEllipse (0.0f, 0.0f, W, W);

    g.setColour (Colours::black);
    g.drawEllipse (8.64f * s, 8.64f * s, W - 17.28f * s, W - 17.28f * s, 0.36f * s);

    // Brushed-metal ring.
    renderConicGradientImage (g, makeGradient ({ W, 0.0f }, { 0.0f, 0.0f }, false, { { 0.0, 0xffaaaaaau }, { 0.08, 0xff3c3c3cu }, { 0.15, 0xff2d2d2du }, { 0.4, 0xffc3c3c3u }, { 0.5, 0xffc8c8c8u }, { 0.75, 0xff323232u }, { 0.87, 0xff323232u }, { 1.0, 0xffaaaaaau } }),
                              W - 17.28f * s, W, 0.0f, 0.0f, 1.25f * s);

    // Dark grained face inside the ring, slightly lighter at the top. The
    // scale dots lie wholly inside the face, so they need no clip (which
    // would make every dot cost a copy of it).
    {
        // This is the ring's inset of 8.64 plus its width of 1.25, so the face begins at the
        // ring's inner edge.
        const float c = 9.89f * s;
        Graphics::ScopedSaveState inside (g);
        g.reduceClipRegion (ellipse ({ c, c, W - 2.0f * c, W - 2.0f * c }));
        g.drawImageAt (makeGrainImage (w, 12.0f, 14, 6, grain), 0, 0);
    }

    // Scale dots at the LED's 17 positions.
    const float B = k.dotDiameter, D = k.dotDistance;
    const auto dot = makeRadialDisc ((int) B, { { 0.0, 0xff646464u }, { 1.0, 0xff3e3e3eu } });

    Path dotOutline;
    // The outline lies at distance D straight above the origin; the loop turns it about the origin
    // and then moves it to the knob's centre.
    dotOutline.addEllipse (-B * 0.5f, -D - B * 0.5f, B, B);

    for (int i = 0; i <= 16; ++i)
    {
        // Angles run clockwise from the top in steps of 18 degrees: i = 0 is 216 degrees, i = 8 a
        // full turn and so the top, and i = 16 is 504, the same as 144.
        const float angle = 1.2f * pi + (float) i * 0.0625f * 1.6f * pi;
        const auto place = AffineTransform::rotation (angle).translated (r, r);
        g.setColour (Colour (0x40787878u)); // its alpha is also the dot image's opacity
        if (dot.isValid())
            g.drawImageTransformed (dot, AffineTransform::translation (-B * 0.5f, -D - B * 0.5f).followedBy (place));
        g.strokePath (dotOutline, PathStrokeType (0.25f * s), place);
    }

    return image;
}

// Draws the LED as it looks at the top of the knob, with the cap's centre dotDistance below it.
Image renderLed (const KnobGeometry& k)
{
    const int L = k.ledSize;
    auto image = makeImage (L, L);
    if (! image.isValid())
        return image;

    const float s = k.scale;
    Image lamp;
    // The dot's diameter is passed as the radius, so the lamp is twice as wide as a scale dot.
    renderLampImage (lamp, k.dotDiameter, Colour (pointerRed));

    Graphics g (image);
    const int lampSize = lamp.isValid() ? lamp.getWidth() : 0;
    const int o = (int) ((23.4f * s - (float) lampSize) * 0.5f);
    if (lamp.isValid())
        g.drawImageAt (lamp, o, o);

    // The red light falls on the cap's edge only where the LED overlaps it.
    const float c = (float) o + (float) lampSize * 0.5f;
    // The cap's circle in this image's coordinates. At 117 px its top edge is at about 21.4, while
    // the light, centred at 11 with a radius of 11, ends at 22, so a thin faint sliver lands on
    // the cap.
    const float capLeft = roundAway (11.7f * s) - k.capRadius;
    const float capSide = roundAway (k.capDiameter);
    g.reduceClipRegion (ellipse ({ capLeft, capLeft + k.dotDistance, capSide, capSide }));
    g.setGradientFill (makeGradient ({ c, c }, { 0.0f, c }, true,
                                     { { 0.0, pointerRed }, { 0.8, pointerRed }, { 1.0, pointerRed & 0x00ffffffu } }));
    g.fillAll();
    return image;
}

Image renderCapSheen (const KnobGeometry& k)
{
    const float Di = k.capDiameter;
    auto image = makeImage (roundEven (Di), roundEven (Di));
    if (! image.isValid())
        return image;

    Graphics g (image);
    // Darkest at the left and right edges of the cap.
    const auto sheen = [&] (uint32_t edge, uint32_t middle) {
        // By angle, 0.0 and 1.0 meet at the left and 0.5 is the right, so the clear stretches lie
        // around the top and the bottom.
        return makeGradient ({ Di, 0.0f }, { 0.0f, 0.0f }, false,
                             { { 0.0, edge }, { 0.13, 0u }, { 0.37, 0u }, { 0.5, middle }, { 0.63, 0u }, { 0.87, 0u }, { 1.0, edge } });
    };
    renderConicGradientImage (g, sheen (0x40000000u, 0x41000000u), Di, Di, 0.0f, 0.0f, k.ringWidth);
    // The fainter disc fits inside the ring just drawn, and it comes last because its clip remains
    // on g.
    renderConicGradientImage (g, sheen (0x17000000u, 0x17000000u), Di - 2.0f * k.ringWidth, Di, 0.0f, 0.0f, 0.0f);
    return image;
}

Image renderCapShadow (const KnobGeometry& k)
{
    auto image = makeImage (k.width, k.width);
    if (! image.isValid())
        return image;

    const float s = k.scale, r = k.radius, ir = k.capRadius, Di = k.capDiameter;
    Graphics g (image);
    g.setColour (Colour (0x59000000u));
    g.drawEllipse (r - ir, r - ir, Di, Di, 0.18f * s);

    // The shadow is at least 2 px wider than the cap, so it does not vanish on small knobs: at 117
    // px the cap is 63 and the shadow 65. Its centre is shifted right and, more strongly, down.
    const float E = Di + jmax (0.72f * s, 2.0f);
    const Point<float> centre { r + 1.625f * s, r + 4.68f * s };
    g.setGradientFill (makeGradient (centre, centre.translated (E * 0.5f, 0.0f), true,
                                     { { 0.0, 0xff000000u }, { 0.5, 0xff000000u }, { 1.0, 0x00000000u } }));
    g.fillEllipse (centre.x - E * 0.5f, centre.y - E * 0.5f, E, E);
    return image;
}

Image renderCapRing (const KnobGeometry& k, bool limitedEdition)
{
    const int n = k.capSize;
    auto image = makeImage (n, n);
    if (! image.isValid())
        return image;

    // Both editions share the stop positions, so the highlights sit at the same angles and just
    // the greys differ.
    struct Stop
    {
        double position;
        uint32_t standard, limited;
    };
    static constexpr Stop stops[] {
        { 0.0, 0xffaaaaaau, 0xff464646u }, { 0.08, 0xfff0f0f0u, 0xff8c8c8cu }, { 0.15, 0xffa0a0a0u, 0xff3c3c3cu }, { 0.4, 0xffffffffu, 0xff9b9b9bu }, { 0.5, 0xfffafafau, 0xff323232u }, { 0.75, 0xffb9b9b9u, 0xff555555u }, { 0.87, 0xff646464u, 0xff000000u }, { 1.0, 0xffaaaaaau, 0xff464646u }
    };

    auto gradient = makeGradient ({ k.capDiameter, 0.0f }, { 0.0f, 0.0f }, false, {});
    for (auto& stop : stops)
        gradient.addColour (stop.position, Colour ((uint32) (limitedEdition ? stop.limited : stop.standard)));

    Graphics g (image);
    // The ring is 2 px wider than the inset renderCapFace leaves for it, so ring and face overlap
    // instead of leaving a gap.
    renderConicGradientImage (g, gradient, (float) n, (float) n, 0.0f, 0.0f, k.ringWidth + 2.0f);
    return image;
}

Image renderCapFace (const KnobGeometry& k, bool limitedEdition, Grain& grain)
{
    const int n = k.capSize;
    auto image = makeImage (n, n);
    if (! image.isValid())
        return image;

    // A silver face on the standard edition, a black one on the limited.
    Graphics g (image);
    const float e = k.ringWidth;
    g.reduceClipRegion (ellipse ({ e, e, (float) n - 2.0f * e, (float) n - 2.0f * e }));
    // With a lift of 1 the face is almost even from top to bottom; the base level sets how dark
    // the edition looks.
    g.drawImageAt (makeGrainImage (n, 1.0f, limitedEdition ? 23 : 145, 15, grain), 0, 0);
    return image;
}

//==============================================================================
ButtonGeometry::ButtonGeometry (float buttonSize)
    : size (buttonSize),
      bodySize ((int) roundAway (0.7f * buttonSize)),
      shadowSize (roundEven (0.8f * buttonSize)),
      inset (roundAway ((buttonSize - (float) bodySize) * 0.5f)),
      shadowInset (inset * 1.2f)
{
}

Image renderButtonShadow (const ButtonGeometry& b)
{
    return makeRadialDisc (b.shadowSize, { { 0.0, 0xff000000u }, { 0.5, 0xff000000u }, { 1.0, 0x00000000u } });
}

// A veil of about 7 % black, the same size as the body so that it covers it exactly.
Image renderButtonPressed (const ButtonGeometry& b)
{
    auto image = makeImage (b.bodySize, b.bodySize);
    if (! image.isValid())
        return image;

    Graphics g (image);
    g.setColour (Colour (0x13000000u));
    g.fillEllipse (0.0f, 0.0f, (float) b.bodySize, (float) b.bodySize);
    return image;
}

Image renderButtonBody (const ButtonGeometry& geometry)
{
    const int n = geometry.bodySize;
    auto image = makeImage (n, n);
    if (! image.isValid())
        return image;

    const float b = (float) n, c = b * 0.5f;
    Graphics g (image);
    g.setColour (Colour (0xff969696u));
    g.fillEllipse (0.0f, 0.0f, b, b);

    // Darkens the rim: clear to 87 % of the radius, then rising to 20 % black at the edge.
    g.setGradientFill (makeGradient ({ c, c }, { 0.0f, c }, true,
                                     { { 0.0, 0x00000000u }, { 0.87, 0x00000000u }, { 1.0, 0x33000000u } }));
    g.fillEllipse (0.0f, 0.0f, b, b);

    // A crescent glint at the upper right: a white ring cut by an offset disc.
    auto ring = makeImage (n, n);
    {
        Graphics rg (ring);
        renderConicGradientImage (rg, makeGradient ({ b, 0.0f }, { 0.0f, 0.0f }, false, { { 0.0, 0x00ffffffu }, { 0.25, 0xffffffffu }, { 0.3, 0xffffffffu }, { 0.35, 0xffffffffu }, { 1.0, 0x00ffffffu } }),
                                  b, b, 0.0f, 0.0f, 0.1f * b);
    }
    auto glint = makeImage (n, n);
    {
        Graphics gg (glint);
        // The disc is shifted right and up by 0.3 of the size, which leaves the ring's upper right
        // part. Clipping in a separate image keeps the clip off g for the layers that follow.
        gg.reduceClipRegion (ellipse ({ 0.3f * b, -0.3f * b, b, b }));
        gg.drawImageAt (ring, 0, 0);
    }
    g.drawImageAt (glint, 0, 0);

    // The body's grey again, solid to 0.387 b from the centre and gone at 0.45 b. The glint spans
    // 0.4 b to 0.5 b, so this softens its inner edge, and filling everything leaves the corners
    // clear.
    g.setGradientFill (makeGradient ({ c, c }, { 0.95f * b, c }, true,
                                     { { 0.0, 0xff969696u }, { 0.86, 0xff969696u }, { 1.0, 0x00969696u } }));
    g.fillAll();

    g.setColour (Colour (0xff5a3232u));
    // The circle's radius is 0.35 b, 70 % of the body's, which is where renderButtonGlow peaks. At
    // b = 27 the line is 2 px thick.
    g.drawEllipse ((b - 0.7f * b) * 0.5f, (b - 0.7f * b) * 0.5f, 0.7f * b, 0.7f * b, 2.0f * b / 27.0f);
    return image;
}

Image renderButtonGlow (const ButtonGeometry& geometry)
{
    // A pink-red ring of light peaking at 70 % of the radius.
    return makeRadialDisc (geometry.bodySize, { { 0.0, 0x00ff3b5eu }, { 0.45, 0x00ff3b5eu }, { 0.7, 0xffff3b5eu }, { 0.95, 0x00ff3b5eu }, { 1.0, 0x00ff3b5eu } });
}

} // namespace KnobImages
