/*
 * Checks blurred masks and the drop and inner shadows built from them, pixel by pixel. Helpers
 * turn byte vectors into single-channel images and back, so a blur can be compared with a slow
 * reference or with JUCE's own result on the same noise. The shadow tests draw a known square into
 * a clear image and read alpha at chosen pixels, or compare two whole images whose parameters
 * should mean the same. The last group holds the triplet blur to JUCE's DropShadow exactly,
 * without tolerance.
 */
#include "library/widgets/Shadows.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include "library/widgets/StackBlurTables.h"
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<int>;

// The values run row by row, so pixel (x, y) is at y * w + x and the vector needs at least w * h
// entries.
juce::Image maskOf (int w, int h, const std::vector<juce::uint8>& values)
{
    juce::Image image (juce::Image::SingleChannel, w, h, true);
    juce::Image::BitmapData bd (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *bd.getPixelPointer (x, y) = values[(size_t) (y * w + x)];
    return image;
}

// The inverse of maskOf. The bytes are widened to int so that a failed comparison prints numbers,
// not characters.
Bytes bytesOf (const juce::Image& image)
{
    Bytes out;
    juce::Image::BitmapData bd (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            out.push_back (*bd.getPixelPointer (x, y));
    return out;
}

// The seed fixes the sequence, so a failing case can be repeated.
std::vector<juce::uint8> noise (int n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_int_distribution<int> d (0, 255);
    std::vector<juce::uint8> v ((size_t) n);
    for (auto& b : v)
        b = (juce::uint8) d (gen);
    return v;
}

// The blur written the slow way: each pass is a triangle of weights 1..r+1..1
// over the line with its end pixels repeated, divided by multiply and shift.
Bytes referenceBlur (int w, int h, std::vector<juce::uint8> v, int r)
{
    // The divisors come from the library's own tables. The reference therefore checks the window,
    // the edges and the rounding, while the table values have their own test.
    const auto mul = (juce::uint32) juce::stackBlurMultipliers[(size_t) r];
    const auto shift = (juce::uint32) juce::stackBlurShifts[(size_t) r];

    // Runs over lines in one direction. The accessor returns a reference to pixel i of line l, so
    // the same code serves rows and columns.
    auto pass = [&] (int count, int lines, auto at) {
        for (int l = 0; l < lines; ++l)
        {
            // A copy of the line is needed because the sums read neighbours that this pass has
            // already overwritten in the image.
            std::vector<juce::uint32> line ((size_t) count);
            for (int i = 0; i < count; ++i)
                line[(size_t) i] = at (l, i);
            for (int i = 0; i < count; ++i)
            {
                juce::uint32 sum = 0;
                // For r = 2 the weights are 1, 2, 3, 2, 1, which add up to 9, or (r + 1) squared.
                // Clamping the index repeats the end pixels, even where r is larger than the whole
                // line.
                for (int k = -r; k <= r; ++k)
                    sum += line[(size_t) juce::jlimit (0, count - 1, i + k)] * (juce::uint32) (r + 1 - std::abs (k));
                at (l, i) = (juce::uint8) ((sum * mul) >> shift);
            }
        }
    };

    // Rows first, then columns. Each pass cuts its results to whole bytes, so swapping the two
    // could change the last digit.
    pass (w, h, [&] (int y, int x) -> juce::uint8& { return v[(size_t) (y * w + x)]; });
    pass (h, w, [&] (int x, int y) -> juce::uint8& { return v[(size_t) (y * w + x)]; });
    return Bytes (v.begin(), v.end());
}

// The blur works in place, so each call gets its own image and the same input can be used for
// several radii.
juce::Image blurred (int w, int h, const std::vector<juce::uint8>& v, unsigned radius)
{
    auto image = maskOf (w, h, v);
    juce::stackBlurSingleChannel (image, radius);
    return image;
}

int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

juce::Path rect (float x, float y, float w, float h)
{
    juce::Path p;
    p.addRectangle (x, y, w, h);
    return p;
}

// With an opaque black shadow the alpha of a pixel is its coverage, 0 to 255, which is why the
// tests read alpha and ignore the colour.
const juce::Colour shadowBlack { 0xff000000 };

// Draws one shadow of a 20 x 20 square at (20, 20) into a clear 64 x 64 image.
juce::Image shadowImage (int radius, int spread, juce::Point<int> offset, bool inner, bool unclipped = true,
                         const juce::Path& path = rect (20.0f, 20.0f, 20.0f, 20.0f))
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    const juce::ShadowParams p (shadowBlack, offset, radius, spread);
    // The unclipped flag has no bearing on the inner shadow.
    if (inner)
        juce::drawInnerShadow (p, g, path);
    else
        juce::drawDropShadow (p, g, path, unclipped);
    return image;
}

Bytes alphas (const juce::Image& image)
{
    Bytes out;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            out.push_back (alphaAt (image, x, y));
    return out;
}

bool allClear (const juce::Image& image)
{
    for (auto a : alphas (image))
        if (a != 0)
            return false;
    return true;
}
} // namespace

//==============================================================================
TEST (StackBlur, SpreadsOneBrightPixelOverATriangleOfWeights)
{
    std::vector<juce::uint8> v (9, 0);
    // Radius 2 multiplies by 456 and shifts by 12. The centre gives 255 * 3 * 456 >> 12 = 85, its
    // neighbours 56 and the next ones 28. The vertical pass sees the single row repeated, a weight
    // of 9 in total, and leaves these values as they are.
    v[4] = 255;
    EXPECT_EQ (bytesOf (blurred (9, 1, v, 2)), (Bytes { 0, 0, 28, 56, 85, 56, 28, 0, 0 }));
}

// Image size and radius of one blur run, used by the stack blur's parameterised test and by the
// triplet blur test. The stream operator labels the case in failure messages.
struct BlurCase
{
    int w, h, radius;
    friend std::ostream& operator<< (std::ostream& os, const BlurCase& c)
    {
        return os << c.w << "x" << c.h << " r" << c.radius;
    }
};

class StackBlurMatchesReference : public ::testing::TestWithParam<BlurCase>
{};

// Lines shorter than the radius, single rows and columns, and the largest radius
// all repeat the edge pixels exactly as the slow form does.
TEST_P (StackBlurMatchesReference, OnNoise)
{
    const auto c = GetParam();
    const auto v = noise (c.w * c.h, (unsigned) (c.w * 31 + c.h * 7 + c.radius));
    EXPECT_EQ (bytesOf (blurred (c.w, c.h, v, (unsigned) c.radius)), referenceBlur (c.w, c.h, v, c.radius));
}

INSTANTIATE_TEST_SUITE_P (Sizes, StackBlurMatchesReference,
                          ::testing::Values (BlurCase { 17, 11, 2 }, BlurCase { 40, 3, 7 }, BlurCase { 1, 9, 3 },
                                             BlurCase { 9, 1, 5 }, BlurCase { 5, 6, 20 }, BlurCase { 300, 4, 254 },
                                             BlurCase { 3, 260, 254 }));

TEST (StackBlur, ClampsTheRadiusTo2To254)
{
    // One noise mask serves all the comparisons, so a difference can come from the radius alone.
    const auto v = noise (23 * 19, 5);
    EXPECT_EQ (bytesOf (blurred (23, 19, v, 1)), bytesOf (blurred (23, 19, v, 2)));
    EXPECT_EQ (bytesOf (blurred (23, 19, v, 0)), bytesOf (blurred (23, 19, v, 2)));
    EXPECT_EQ (bytesOf (blurred (23, 19, v, 300)), bytesOf (blurred (23, 19, v, 254)));
    // Guards the equalities above: neighbouring radii within the range do differ on this input.
    EXPECT_NE (bytesOf (blurred (23, 19, v, 3)), bytesOf (blurred (23, 19, v, 2)));
}

// The multiplier is rounded up; a full mask must not wrap over 255 to 0.
TEST (StackBlur, KeepsAnOpaqueMaskOpaque)
{
    // At radius 2 a full window gives 255 * 9 * 456 / 4096, about 255.5, which is cut to 255. A
    // slightly smaller multiplier would yield 254, and a result of 256 would wrap to 0 in a byte.
    for (unsigned r : { 2u, 17u, 128u, 254u })
    {
        const std::vector<juce::uint8> v (30 * 30, 255);
        EXPECT_EQ (bytesOf (blurred (30, 30, v, r)), Bytes (v.begin(), v.end())) << "radius " << r;
    }
}

//==============================================================================
TEST (DropShadow, HardEdgedForRadiusZeroOrBelow)
{
    // The lowest int is included because its negation does not fit an int, so the radius has to be
    // checked before any arithmetic.
    for (int radius : { 0, -5, std::numeric_limits<int>::min() })
    {
        const auto image = shadowImage (radius, 0, { 3, 4 }, false);
        // The square covers 20 to 39 both ways. Moved by (3, 4), its shadow covers columns 23 to
        // 42 and rows 24 to 43, and the pixels just beyond are clear.
        EXPECT_EQ (alphaAt (image, 23, 24), 255) << "radius " << radius;
        EXPECT_EQ (alphaAt (image, 42, 43), 255) << "radius " << radius; // the far corner is not cut off
        EXPECT_EQ (alphaAt (image, 43, 44), 0) << "radius " << radius;
        EXPECT_EQ (alphaAt (image, 22, 24), 0) << "radius " << radius;
        EXPECT_EQ (alphaAt (image, 23, 23), 0) << "radius " << radius;
    }
}

TEST (DropShadow, BlurRadiusIsClampedLikeTheBlur)
{
    // Radius 1 counts as 2, but zero and below do not: they give the hard edge tested above.
    EXPECT_EQ (alphas (shadowImage (1, 0, { 0, 0 }, false)), alphas (shadowImage (2, 0, { 0, 0 }, false)));
    EXPECT_EQ (alphas (shadowImage (300, 0, { 0, 0 }, false)), alphas (shadowImage (254, 0, { 0, 0 }, false)));
    // Adding the spread to an unclamped radius would overflow here, so the clamp has to come
    // first.
    EXPECT_EQ (alphas (shadowImage (std::numeric_limits<int>::max(), 3, { 0, 0 }, false)),
               alphas (shadowImage (254, 3, { 0, 0 }, false)));
}

TEST (DropShadow, BlurFadesAcrossTheEdge)
{
    // The square's left edge is at column 20 and a blur of radius 4 reaches four pixels out, to
    // column 16. Column 18 is therefore faint and column 14 untouched, while (30, 30) is too deep
    // inside to be thinned.
    const auto image = shadowImage (4, 0, { 0, 0 }, false);
    EXPECT_GT (alphaAt (image, 30, 30), 250);
    EXPECT_GT (alphaAt (image, 18, 30), 0);
    EXPECT_LT (alphaAt (image, 18, 30), alphaAt (image, 20, 30));
    EXPECT_EQ (alphaAt (image, 14, 30), 0);
}

TEST (DropShadow, SpreadGrowsTheShapeAndNegativeSpreadIsIgnored)
{
    // One pixel of spread on each side turns columns 20 to 39 into 19 to 40.
    const auto one = shadowImage (0, 1, { 0, 0 }, false);
    EXPECT_EQ (alphaAt (one, 19, 30), 255);
    EXPECT_EQ (alphaAt (one, 40, 30), 255);
    EXPECT_EQ (alphaAt (one, 18, 30), 0);

    // A negative spread does not shrink the shape; it counts as zero.
    EXPECT_EQ (alphas (shadowImage (0, -3, { 0, 0 }, false)), alphas (shadowImage (0, 0, { 0, 0 }, false)));
}

TEST (DropShadow, ClippedDrawsOnlyOutsideTheShape)
{
    // The shadow covers columns 25 to 44 and the square 20 to 39, so with the square cut out
    // columns 40 to 44 remain.
    const auto image = shadowImage (0, 0, { 5, 0 }, false, false);
    EXPECT_EQ (alphaAt (image, 39, 30), 0);   // under the shape
    EXPECT_EQ (alphaAt (image, 42, 30), 255); // the shadow beside it
    EXPECT_EQ (alphaAt (image, 45, 30), 0);
}

TEST (DropShadow, NothingForAnEmptyPathOrAnAreaOutsideTheClip)
{
    // Drop and inner shadow in turn: first without a shape, then with one that lies wholly outside
    // the 64 x 64 image and too far away for its blur to reach in.
    EXPECT_TRUE (allClear (shadowImage (4, 2, { 1, 1 }, false, true, juce::Path())));
    EXPECT_TRUE (allClear (shadowImage (4, 2, { 1, 1 }, true, true, juce::Path())));
    EXPECT_TRUE (allClear (shadowImage (4, 0, { 0, 0 }, false, true, rect (100.0f, 100.0f, 20.0f, 20.0f))));
    EXPECT_TRUE (allClear (shadowImage (4, 0, { 0, 0 }, true, true, rect (100.0f, 100.0f, 20.0f, 20.0f))));
}

// The shape's pixels reach outwards to whole pixels, so a shadow of a shape
// with fractional bounds is not cut at its last partly covered column.
TEST (DropShadow, CoversFractionalBounds)
{
    // The shape runs from 20.5 to 30.5, so columns 20 and 30 are half covered, about 128 of 255.
    // The tolerance allows for the rasteriser's rounding.
    const auto image = shadowImage (0, 0, { 0, 0 }, false, true, rect (20.5f, 20.5f, 10.0f, 10.0f));
    EXPECT_NEAR (alphaAt (image, 20, 25), 128, 2);
    EXPECT_NEAR (alphaAt (image, 30, 25), 128, 2);
    EXPECT_EQ (alphaAt (image, 25, 25), 255);
}

//==============================================================================
TEST (InnerShadow, OffsetDownShadesTheTopInnerEdge)
{
    // An inner shadow falls from the outside of the path into it. Moving it down by 2 pushes more
    // of it over the top edge, row 20, and draws it back from the bottom edge, row 39.
    const auto shifted = shadowImage (4, 0, { 0, 2 }, true);
    EXPECT_GT (alphaAt (shifted, 30, 20), alphaAt (shifted, 30, 39) + 50);
    EXPECT_EQ (alphaAt (shifted, 30, 19), 0); // nothing outside the path
    EXPECT_EQ (alphaAt (shifted, 30, 30), 0); // the middle stays clear

    // Without an offset, opposite edges must match exactly; the last check rules out that they
    // match because nothing was drawn.
    const auto centred = shadowImage (4, 0, { 0, 0 }, true);
    EXPECT_EQ (alphaAt (centred, 30, 20), alphaAt (centred, 30, 39));
    EXPECT_EQ (alphaAt (centred, 20, 30), alphaAt (centred, 39, 30));
    EXPECT_GT (alphaAt (centred, 30, 20), 0);
}

TEST (InnerShadow, SpreadOfOneAddsNothingAndTwoMovesTheEdgeIn)
{
    EXPECT_EQ (alphas (shadowImage (0, 1, { 0, 0 }, true)), alphas (shadowImage (0, 0, { 0, 0 }, true)));

    // Spread 2 gives a hard band two pixels wide inside the square: columns 21 and 38 are its
    // innermost ones, 22 and 37 already clear.
    const auto two = shadowImage (0, 2, { 0, 0 }, true);
    EXPECT_EQ (alphaAt (two, 21, 30), 255);
    EXPECT_EQ (alphaAt (two, 22, 30), 0);
    EXPECT_EQ (alphaAt (two, 38, 30), 255);
    EXPECT_EQ (alphaAt (two, 37, 30), 0);
}

TEST (InnerShadow, NegativeRadiusIsAHardShadow)
{
    // Spread and offset are set so that there is a hard shadow to compare.
    EXPECT_EQ (alphas (shadowImage (-7, 2, { 0, 3 }, true)), alphas (shadowImage (0, 2, { 0, 3 }, true)));
}

//==============================================================================
// What each operation leaves in the caller's context: probed by filling the
// whole image afterwards.
TEST (Shadows, LeaveTheCallersColourAndClipAsSpecified)
{
    const juce::Colour callerColour (0xffff0000);
    const juce::Rectangle<int> callerClip (0, 0, 50, 50);

    // One drawing operation and whether the caller's colour survives it.
    struct Case
    {
        const char* name;
        std::function<void (const juce::ShadowParams&, juce::Graphics&, const juce::Path&)> draw;
        bool keepsColour;
    };
    // The unclipped drop shadow leaves the shadow's colour set in the context, so a caller has to
    // set its own again before drawing on. The other two restore it.
    const Case cases[] {
        { "inner", [] (auto& p, auto& g, auto& path) { juce::drawInnerShadow (p, g, path); }, true },
        { "drop clipped", [] (auto& p, auto& g, auto& path) { juce::drawDropShadow (p, g, path, false); }, true },
        { "drop unclipped", [] (auto& p, auto& g, auto& path) { juce::drawDropShadow (p, g, path, true); }, false },
    };

    for (auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        g.reduceClipRegion (callerClip);
        g.setColour (callerColour);
        // Shape, offset, spread and blur together stay well short of pixel (45, 45), so that pixel
        // shows just the fill that follows.
        c.draw (juce::ShadowParams (juce::Colour (0xff0000ff), { 0, 2 }, 3, 1), g, rect (10.0f, 10.0f, 20.0f, 20.0f));

        EXPECT_EQ (g.getClipBounds(), callerClip) << c.name;
        g.fillAll();
        const auto expected = c.keepsColour ? callerColour : juce::Colour (0xff0000ff);
        // Inside the caller's clip the fill reveals the current colour; (55, 55) lies outside the
        // clip and must stay clear, which a widened clip would not allow.
        EXPECT_EQ (image.getPixelAt (45, 45), expected) << c.name;
        EXPECT_EQ (image.getPixelAt (55, 55).getAlpha(), 0) << c.name;
    }
}

//==============================================================================
// JUCE's own blur behind DropShadow, read back raw: the shadow of a single-channel
// image drawn in white onto a clear single-channel one is the blurred mask.
static Bytes juceDropShadowBlur (int w, int h, const std::vector<juce::uint8>& v, int radius)
{
    juce::Image out (juce::Image::SingleChannel, w, h, true);
    juce::Graphics g (out);
    // The offset is zero, so the blurred mask lands on the same pixels it came from and can be
    // compared byte for byte.
    juce::DropShadow (juce::Colours::white, radius, {}).drawForImage (g, maskOf (w, h, v));
    return bytesOf (out);
}

TEST (TripletBlur, MatchesJuceDropShadowBlurOnNoise)
{
    for (auto c : { BlurCase { 3, 3, 1 }, BlurCase { 17, 5, 2 }, BlurCase { 4, 30, 3 }, BlurCase { 40, 33, 12 } })
    {
        const auto v = noise (c.w * c.h, (unsigned) (c.w * 13 + c.h));
        auto image = maskOf (c.w, c.h, v);
        // The raw triplet blur takes twice JUCE's shadow radius: 12 there is 24 here. The path
        // version tested below takes the shadow radius itself.
        juce::tripletBlurSingleChannel (image, 2 * c.radius);
        EXPECT_EQ (bytesOf (image), juceDropShadowBlur (c.w, c.h, v, c.radius)) << c;
    }
}

TEST (TripletBlur, LeavesImagesOfTwoPixelsOrLessAlone)
{
    const auto v = noise (2 * 9, 3);
    // Either side being two pixels is enough to skip the blur, however long the other one is. The
    // 3 x 3 case above is the smallest that is blurred.
    for (auto [w, h] : { std::pair { 2, 9 }, std::pair { 9, 2 } })
    {
        auto image = maskOf (w, h, v);
        juce::tripletBlurSingleChannel (image, 4);
        EXPECT_EQ (bytesOf (image), Bytes (v.begin(), v.end())) << w << "x" << h;
    }
}

// The filter plate's rim shadow: a rounded plate cut out of a larger rectangle
// (even-odd), clipped to the plate, at the panel's radius and at small ones.
TEST (TripletBlurShadow, MatchesJuceDropShadowForAPathPixelForPixel)
{
    juce::Path rim;
    rim.addRoundedRectangle (10.0f, 8.0f, 70.0f, 60.0f, 9.0f);
    // The rectangle reaches 10 pixels beyond the 96 x 80 image on each side.
    rim.addRectangle (-10.0f, -10.0f, 116.0f, 100.0f);
    rim.setUsingNonZeroWinding (false);

    struct Case
    {
        const char* what;
        int radius;
        juce::Rectangle<int> clip;
    };
    // The clips cover the whole image, exactly the plate, and a corner region that cuts through
    // the plate, so blurring just the visible part must not alter any pixel in it.
    const Case cases[] {
        { "radius 1, unclipped", 1, { 0, 0, 96, 80 } },
        { "radius 25, clipped to the plate", 25, { 10, 8, 70, 60 } },
        { "radius 6, clip cutting the shadow", 6, { 50, 0, 46, 30 } },
    };
    const juce::Colour colour (0xc0102030u);
    for (auto& c : cases)
    {
        // Both versions run under the same clip on equal images, so the drawing call is the sole
        // difference.
        const auto draw = [&] (bool triplet) {
            return ImageProbe::paint (96, 80, [&] (juce::Graphics& g) {
                g.reduceClipRegion (c.clip);
                if (triplet)
                    juce::drawTripletBlurShadow (g, rim, colour, c.radius);
                else
                    juce::DropShadow (colour, c.radius, {}).drawForPath (g, rim);
            });
        };
        const auto ours = draw (true);
        EXPECT_EQ (ImageProbe::firstDifference (ours, draw (false)), "") << c.what;
        // Two blank images would match as well, so something must have been drawn.
        EXPECT_FALSE (allClear (ours)) << c.what << ": nothing drawn";
    }
}
