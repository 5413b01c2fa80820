#include "library/widgets/Shadows.h"
#include "plugin/shared/EmbeddedResources.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace juce
{

namespace
{
    constexpr int minBlurRadius = 2;
    constexpr int maxBlurRadius = 254;

    int appliedBlurRadius (int radius) noexcept
    {
        return radius <= 0 ? 0 : jlimit (minBlurRadius, maxBlurRadius, radius);
    }

    // The distance the shadow can reach beyond the shape's bounds. A negative
    // spread grows nothing and the radius is the one the blur really uses; the
    // sum is kept far from int overflow for the rectangle arithmetic after it.
    int shadowMargin (const ShadowParams& p) noexcept
    {
        const auto margin = (int64) appliedBlurRadius (p.radius) + (int64) jmax (0, p.spread) + 1;
        return (int) jmin (margin, (int64) (1 << 24));
    }

    // One row or column of count pixels, step bytes apart. stack holds 2r + 1 values.
    void blurLine (uint8* first, int count, ptrdiff_t step, int r, uint32 mul, uint32 shift, uint8* stack) noexcept
    {
        const int div = 2 * r + 1;
        const uint32 firstPixel = first[0];
        const int last = count - 1;

        // The left half of the stack repeats the first pixel: its weights 1..r+1 sum to (r+1)(r+2)/2.
        std::memset (stack, (int) firstPixel, (size_t) r + 1);
        uint32 sum = firstPixel * (uint32) ((r + 1) * (r + 2) / 2);
        uint32 sumOut = firstPixel * (uint32) (r + 1);
        uint32 sumIn = 0;

        for (int i = 1; i <= r; ++i)
        {
            const uint32 p = first[(ptrdiff_t) jmin (i, last) * step];
            stack[i + r] = (uint8) p;
            sum += p * (uint32) (r + 1 - i);
            sumIn += p;
        }

        int stackPointer = r;
        int readIndex = jmin (r, last);
        // Beyond the end the last pixel repeats; it is kept here because the
        // write of the last output replaces it in place.
        uint32 lastPixel = first[(ptrdiff_t) last * step];
        uint8* out = first;

        for (int x = 0; x < count; ++x, out += step)
        {
            *out = (uint8) ((sum * mul) >> shift);
            sum -= sumOut;

            int stackStart = stackPointer + div - r;
            if (stackStart >= div)
                stackStart -= div;

            sumOut -= stack[stackStart];

            uint32 incoming = lastPixel;
            if (readIndex < last)
                incoming = first[(ptrdiff_t) ++readIndex * step];

            stack[stackStart] = (uint8) incoming;
            sumIn += incoming;
            sum += sumIn;

            if (++stackPointer >= div)
                stackPointer = 0;

            const uint32 centre = stack[stackPointer];
            sumOut += centre;
            sumIn -= centre;
        }
    }

    Rectangle<int> integerBounds (const Path& path)
    {
        return path.getBounds().getSmallestIntegerContainer();
    }

    struct ShadowMask
    {
        Rectangle<int> area;
        Image image;
        AffineTransform toMask;
    };

    // Steps shared by both shadows: the working area cut to the visible clip,
    // and a cleared mask for it. An area of 2 pixels or less in either
    // direction is nothing to draw.
    bool makeMask (const ShadowParams& p, Graphics& g, const Path& path, bool inner, ShadowMask& mask)
    {
        const auto margin = shadowMargin (p);
        const auto bounds = integerBounds (path);
        auto area = (bounds + p.offset).expanded (margin);

        if (inner)
            area = area.getUnion (bounds.expanded (margin));

        area = area.getIntersection (g.getClipBounds().expanded (margin));

        if (area.isEmpty() || area.getWidth() <= 2 || area.getHeight() <= 2)
            return false;

        mask.area = area;
        mask.image = Image (Image::SingleChannel, area.getWidth(), area.getHeight(), true, NativeImageType());
        mask.toMask = AffineTransform::translation ((float) (p.offset.x - area.getX()), (float) (p.offset.y - area.getY()));
        return true;
    }

    void strokeSpread (Graphics& mg, const Path& shape, int spread)
    {
        mg.strokePath (shape, PathStrokeType ((float) spread * 2.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }

    void blurMask (const ShadowParams& p, Image& mask)
    {
        if (p.radius > 0)
            stackBlurSingleChannel (mask, (unsigned int) p.radius);
    }
} // namespace

void stackBlurSingleChannel (Image& image, unsigned int radius)
{
    if (! image.isValid())
        return;

    const int r = (int) jlimit ((unsigned int) minBlurRadius, (unsigned int) maxBlurRadius, radius);
    const auto mul = (uint32) EmbeddedResources::stackBlurMultipliers[(size_t) r];
    const auto shift = (uint32) EmbeddedResources::stackBlurShifts[(size_t) r];

    Image::BitmapData bitmap (image, Image::BitmapData::readWrite);
    const int w = bitmap.width, h = bitmap.height;
    const auto pixelStep = (ptrdiff_t) bitmap.pixelStride;
    const auto lineStep = (ptrdiff_t) bitmap.lineStride;

    uint8 stack[2 * maxBlurRadius + 1];

    for (int y = 0; y < h; ++y)
        blurLine (bitmap.getLinePointer (y), w, pixelStep, r, mul, shift, stack);

    for (int x = 0; x < w; ++x)
        blurLine (bitmap.getPixelPointer (x, 0), h, lineStep, r, mul, shift, stack);
}

void drawInnerShadow (const ShadowParams& p, Graphics& g, const Path& path)
{
    ShadowMask mask;
    if (! makeMask (p, g, path, true, mask))
        return;

    {
        Graphics mg (mask.image);
        mg.setColour (Colours::white);

        Path shifted (path);
        shifted.applyTransform (mask.toMask);

        Path inverted;
        inverted.addRectangle (0.0f, 0.0f, (float) mask.area.getWidth(), (float) mask.area.getHeight());
        inverted.addPath (shifted);
        inverted.setUsingNonZeroWinding (false);
        mg.fillPath (inverted);

        // A spread of 1 would only cover the outline's outer half, which the
        // inverted fill already covers.
        if (p.spread > 1)
            strokeSpread (mg, shifted, p.spread);
    }

    blurMask (p, mask.image);

    Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (path);
    g.setColour (p.colour);
    g.drawImageAt (mask.image, mask.area.getX(), mask.area.getY(), true);
}

void drawDropShadow (const ShadowParams& p, Graphics& g, const Path& path, bool drawUnclipped)
{
    ShadowMask mask;
    if (! makeMask (p, g, path, false, mask))
        return;

    {
        Graphics mg (mask.image);
        mg.setColour (Colours::white);

        Path shifted (path);
        shifted.applyTransform (mask.toMask);
        mg.fillPath (shifted);

        if (p.spread > 0)
            strokeSpread (mg, shifted, p.spread);
    }

    blurMask (p, mask.image);

    if (drawUnclipped)
    {
        g.setColour (p.colour);
        g.drawImageAt (mask.image, mask.area.getX(), mask.area.getY(), true);
        return;
    }

    Path outside (path);
    outside.addRectangle (mask.area.toFloat());
    outside.setUsingNonZeroWinding (false);

    Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outside);
    g.setColour (p.colour);
    g.drawImageAt (mask.image, mask.area.getX(), mask.area.getY(), true);
}

} // namespace juce
