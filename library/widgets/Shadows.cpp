#include "library/widgets/Shadows.h"
#include "library/widgets/StackBlurTables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The blur down every column of a w x h single-channel block whose rows lie
// stride bytes apart. All columns step through their stacks in lockstep, so
// they run side by side a row at a time: memory is read in order and the
// inner loop is plain array arithmetic that the compiler vectorises.
void blurColumns (uint8* base, int w, int h, size_t stride, int r, uint32 mul, uint32 shift)
{
    const int div = 2 * r + 1;
    const int last = h - 1;
    const auto cols = (size_t) w;

    std::vector<uint8> stack ((size_t) div * cols);
    std::vector<uint32> sum (cols), sumIn (cols), sumOut (cols);
    auto stackRow = [&] (int i) { return stack.data() + (size_t) i * cols; };
    auto row = [&] (int y) { return base + (size_t) y * stride; };

    {
        const uint8* first = row (0);
        const auto leftWeights = (uint32) ((r + 1) * (r + 2) / 2);
        for (size_t x = 0; x < cols; ++x)
        {
            sum[x] = first[x] * leftWeights;
            sumOut[x] = first[x] * (uint32) (r + 1);
            sumIn[x] = 0;
        }
        for (int i = 0; i <= r; ++i)
            std::memcpy (stackRow (i), first, cols);

        for (int i = 1; i <= r; ++i)
        {
            const uint8* src = row (jmin (i, last));
            uint8* dst = stackRow (i + r);
            const auto weight = (uint32) (r + 1 - i);
            for (size_t x = 0; x < cols; ++x)
            {
                dst[x] = src[x];
                sum[x] += src[x] * weight;
                sumIn[x] += src[x];
            }
        }
    }

    // Beyond the last row the last row repeats; it is kept apart because the
    // last output row replaces it in place.
    const std::vector<uint8> lastRow (row (last), row (last) + cols);
    int stackPointer = r;
    int readIndex = jmin (r, last);

    for (int y = 0; y < h; ++y)
    {
        int stackStart = stackPointer + div - r;
        if (stackStart >= div)
            stackStart -= div;

        const uint8* incomingRow = lastRow.data();
        if (readIndex < last)
            incomingRow = row (++readIndex);

        if (++stackPointer >= div)
            stackPointer = 0;

        uint8* __restrict out = row (y);
        const uint8* __restrict incoming = incomingRow;
        uint8* __restrict oldest = stackRow (stackStart);
        const uint8* __restrict centre = stackRow (stackPointer);
        uint32* __restrict s = sum.data();
        uint32* __restrict in = sumIn.data();
        uint32* __restrict o = sumOut.data();

        for (size_t x = 0; x < cols; ++x)
        {
            out[x] = (uint8) ((s[x] * mul) >> shift);
            const uint32 p = incoming[x];
            const uint32 c = centre[x];
            const uint32 newIn = in[x] + p;
            s[x] = s[x] - o[x] + newIn;
            o[x] = o[x] - oldest[x] + c;
            in[x] = newIn - c;
            oldest[x] = (uint8) p;
        }
    }
}

// dst (h rows of w) := src (w rows of h) turned over its diagonal.
void transpose (const uint8* src, size_t srcStride, uint8* dst, size_t dstStride, int srcW, int srcH)
{
    constexpr int tile = 32;
    for (int y0 = 0; y0 < srcH; y0 += tile)
        for (int x0 = 0; x0 < srcW; x0 += tile)
            for (int y = y0; y < jmin (y0 + tile, srcH); ++y)
                for (int x = x0; x < jmin (x0 + tile, srcW); ++x)
                    dst[(size_t) x * dstStride + (size_t) y] = src[(size_t) y * srcStride + (size_t) x];
}

// One pass of the rounded mean of three down every column of a w x h block:
// each row's new value reads the rows above and below as they were before
// the pass (one neighbour at the ends). Whole rows at a time, so memory is
// read in order and the compiler vectorises the sum.
void tripletPassDown (uint8* base, int w, int h, size_t stride, uint8* above, uint8* centre)
{
    const auto cols = (size_t) w;
    const auto row = [&] (int y) { return base + (size_t) y * stride; };

    std::memcpy (above, row (0), cols);
    {
        uint8* __restrict out = row (0);
        const uint8* __restrict below = row (1);
        for (size_t x = 0; x < cols; ++x)
            out[x] = (uint8) ((uint16) (out[x] + below[x] + 1) / 3);
    }
    for (int y = 1; y < h - 1; ++y)
    {
        uint8* __restrict out = row (y);
        const uint8* __restrict below = row (y + 1);
        std::memcpy (centre, out, cols);
        const uint8* __restrict up = above;
        const uint8* __restrict mid = centre;
        for (size_t x = 0; x < cols; ++x)
            out[x] = (uint8) ((uint16) (up[x] + mid[x] + below[x] + 1) / 3);
        std::swap (above, centre);
    }
    {
        uint8* __restrict out = row (h - 1);
        const uint8* __restrict up = above;
        for (size_t x = 0; x < cols; ++x)
            out[x] = (uint8) ((uint16) (up[x] + out[x] + 1) / 3);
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

// Paints the shape, moved into the mask, at full coverage; then blurs the mask.
template <typename PaintShape>
void paintMask (const ShadowParams& p, const Path& path, ShadowMask& mask, PaintShape paintShape)
{
    {
        Graphics mg (mask.image);
        mg.setColour (Colours::white);
        Path shifted (path);
        shifted.applyTransform (mask.toMask);
        paintShape (mg, shifted);
    }

    if (p.radius > 0)
        stackBlurSingleChannel (mask.image, (unsigned int) p.radius);
}

void drawMask (const ShadowParams& p, Graphics& g, const ShadowMask& mask)
{
    g.setColour (p.colour);
    g.drawImageAt (mask.image, mask.area.getX(), mask.area.getY(), true);
}
} // namespace

void stackBlurSingleChannel (Image& image, unsigned int radius)
{
    if (! image.isValid() || image.getFormat() != Image::SingleChannel)
        return;

    const int r = (int) jlimit ((unsigned int) minBlurRadius, (unsigned int) maxBlurRadius, radius);
    const auto mul = (uint32) stackBlurMultipliers[(size_t) r];
    const auto shift = (uint32) stackBlurShifts[(size_t) r];

    Image::BitmapData bitmap (image, Image::BitmapData::readWrite);
    const int w = bitmap.width, h = bitmap.height;
    const auto stride = (size_t) bitmap.lineStride;

    // Rows first: turned over, the rows are columns and get the same fast pass.
    // Columns go in strips narrow enough that the stacks of a large radius stay
    // in cache, so the cost per pixel does not grow with the radius.
    auto blurAllColumns = [&] (uint8* base, int width, int height, size_t lineStride) {
        constexpr int strip = 16;
        for (int x = 0; x < width; x += strip)
            blurColumns (base + x, jmin (strip, width - x), height, lineStride, r, mul, shift);
    };

    std::vector<uint8> turned ((size_t) w * (size_t) h);
    transpose (bitmap.data, stride, turned.data(), (size_t) h, w, h);
    blurAllColumns (turned.data(), h, w, (size_t) h);
    transpose (turned.data(), (size_t) h, bitmap.data, stride, h, w);

    blurAllColumns (bitmap.data, w, h, stride);
}

void tripletBlurSingleChannel (Image& image, int passes)
{
    if (! image.isValid() || image.getFormat() != Image::SingleChannel || passes <= 0)
        return;

    Image::BitmapData bitmap (image, Image::BitmapData::readWrite);
    const int w = bitmap.width, h = bitmap.height;
    if (w <= 2 || h <= 2)
        return;

    const auto stride = (size_t) bitmap.lineStride;
    std::vector<uint8> rows (2 * (size_t) jmax (w, h));
    const auto allPasses = [&] (uint8* base, int width, int height, size_t lineStride) {
        for (int i = 0; i < passes; ++i)
            tripletPassDown (base, width, height, lineStride, rows.data(), rows.data() + rows.size() / 2);
    };

    // Every row first, then every column; turned over, the rows are columns.
    std::vector<uint8> turned ((size_t) w * (size_t) h);
    transpose (bitmap.data, stride, turned.data(), (size_t) h, w, h);
    allPasses (turned.data(), h, w, (size_t) h);
    transpose (turned.data(), (size_t) h, bitmap.data, stride, h, w);

    allPasses (bitmap.data, w, h, stride);
}

void drawTripletBlurShadow (Graphics& g, const Path& path, Colour colour, int radius)
{
    jassert (radius > 0);

    const auto area = integerBounds (path).expanded (radius + 1).getIntersection (g.getClipBounds().expanded (radius + 1));
    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;

    Image mask (Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        Graphics mg (mask);
        mg.setColour (Colours::white);
        mg.fillPath (path, AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
    }
    tripletBlurSingleChannel (mask, 2 * radius);

    g.setColour (colour);
    g.drawImageAt (mask, area.getX(), area.getY(), true);
}

void drawInnerShadow (const ShadowParams& p, Graphics& g, const Path& path)
{
    ShadowMask mask;
    if (! makeMask (p, g, path, true, mask))
        return;

    paintMask (p, path, mask, [&] (Graphics& mg, const Path& shifted) {
        Path inverted;
        inverted.addRectangle (0.0f, 0.0f, (float) mask.area.getWidth(), (float) mask.area.getHeight());
        inverted.addPath (shifted);
        inverted.setUsingNonZeroWinding (false);
        mg.fillPath (inverted);

        // A spread of 1 would only cover the outline's outer half, which the
        // inverted fill already covers.
        if (p.spread > 1)
            strokeSpread (mg, shifted, p.spread);
    });

    Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (path);
    drawMask (p, g, mask);
}

void drawDropShadow (const ShadowParams& p, Graphics& g, const Path& path, bool drawUnclipped)
{
    ShadowMask mask;
    if (! makeMask (p, g, path, false, mask))
        return;

    paintMask (p, path, mask, [&] (Graphics& mg, const Path& shifted) {
        mg.fillPath (shifted);
        if (p.spread > 0)
            strokeSpread (mg, shifted, p.spread);
    });

    if (drawUnclipped)
    {
        drawMask (p, g, mask);
        return;
    }

    Path outside (path);
    outside.addRectangle (mask.area.toFloat());
    outside.setUsingNonZeroWinding (false);

    Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outside);
    drawMask (p, g, mask);
}

} // namespace juce
