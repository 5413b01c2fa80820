/*
 * Draws the scale of a level and frequency chart: grid, labels, and a cursor readout with blurred
 * backdrops. Setters store values and mark layers dirty; a paint call rebuilds a marked layer's
 * path and otherwise fills the kept one. Levels map linearly to y and frequencies logarithmically
 * to x, with inverse maps for the readout. The text areas take the height at the moment a font is
 * set, so setBounds comes before setLabelFont and setCursorFont, and both fonts are set again
 * after a change of height.
 */
#include "library/widgets/VtFftRuller.h"
#include "library/widgets/AddTextToPath.h"
#include "library/widgets/Shadows.h"
#include "library/widgets/VtToolkitArt.h"

#include <cmath>

namespace juce
{

namespace
{
constexpr int topRight = Justification::top | Justification::right;                   // 10
constexpr int centredRight = Justification::verticallyCentred | Justification::right; // 34
constexpr int centred = Justification::centred;                                       // 36

constexpr float defaultFontHeight = 20.0f;
constexpr float backdropAlpha = 0.75f;

bool finite (float a, float b) noexcept { return std::isfinite (a) && std::isfinite (b); }

// A number that rounds to zero is written "0", never "-0".
String withoutNegativeZero (const String& s)
{
    // For example -0.04 with one decimal gives "-0.0" and becomes "0.0", while "-0.5" has another
    // digit and keeps its sign.
    return s.startsWithChar ('-') && s.substring (1).containsOnly ("0.") ? s.substring (1) : s;
}

String fixed (float v, int decimals)
{
    return withoutNegativeZero (String ((double) v, decimals));
}

// The shortest general form: -90 as "-90", 1.5 as "1.5".
String general (float v)
{
    char text[32];
    // %g keeps at most six significant digits, so the text fits the buffer for any float; from a
    // million up it turns to exponent form.
    std::snprintf (text, sizeof (text), "%g", (double) v);
    return withoutNegativeZero (text);
}
}

//==============================================================================
VtFftRuller::VtFftRuller()
    : labelFont (VtToolkitArt::regularFont().withHeight (defaultFontHeight)),
      cursorFont (VtToolkitArt::regularFont().withHeight (defaultFontHeight))
{
}

VtFftRuller::~VtFftRuller() = default;

// The position is ignored: everything is laid out from (0, 0), and only the size counts.
void VtFftRuller::setBounds (const int&, const int&, const int& newWidth, const int& newHeight)
{
    width = (float) newWidth;
    height = (float) newHeight;
    markScaleLayers();
    cursorDirty = true;
}

void VtFftRuller::setLevelRange (const float& min, const float& max)
{
    minLevel = min;
    maxLevel = max;
    markScaleLayers();
}

void VtFftRuller::setFrequencyRange (const float& min, const float& max)
{
    minFrequency = min;
    maxFrequency = max;
    markScaleLayers();
}

void VtFftRuller::markScaleLayers() noexcept
{
    // Nothing is rebuilt here; each layer is rebuilt at its own next paint, so several changes in
    // a row cost one build.
    labelsDirty.store (true);
    gridDirty.store (true);
    extraDirty.store (true);
}

void VtFftRuller::setLineThickness (float thickness)
{
    lineThickness = thickness;
    gridDirty.store (true);
    extraDirty.store (true);
}

void VtFftRuller::setLabelFont (const Font& font)
{
    labelFont = font;
    const auto h = font.getHeight();
    // Here y is relative to a level line. A font height of 20 gives a box from 12 above the line
    // to 12 below it.
    levelLabelArea = { -0.4f * h, -0.6f * h, 2.5f * h, 1.2f * h };
    // Here x is relative to a frequency line, but y is absolute: the box ends at the bottom edge
    // as the height stands now.
    frequencyLabelArea = { -1.25f * h, height - 1.6f * h, 2.75f * h, 1.6f * h };
    labelsDirty.store (true);
    extraDirty.store (true);
}

void VtFftRuller::setCursorFont (const Font& font, Colour backdrop)
{
    cursorFont = font;
    const auto h = font.getHeight();
    levelBoxArea = { 0.0f, -0.6f * h, 2.5f * h, 1.2f * h };
    frequencyBoxArea = { -1.25f * h, height - 1.6f * h, 2.5f * h, 1.6f * h };
    // The backdrops depend only on box size and colour, so they are rendered once here and merely
    // placed when the cursor moves.
    frequencyBoxImage = renderBackdrop (frequencyBoxArea.w, frequencyBoxArea.h, backdrop);
    levelBoxImage = renderBackdrop (levelBoxArea.w, levelBoxArea.h, backdrop);
    cursorDirty = true;
}

void VtFftRuller::setCursorPosition (float x, float y)
{
    cursorX = x;
    cursorY = y;
    cursorDirty = true;
}

void VtFftRuller::setBackgroundColour()
{
    backgroundColour = VtToolkitArt::analyserBackground();
}

//==============================================================================
bool VtFftRuller::hasDrawableArea() const noexcept
{
    // Infinity would pass the comparisons, so finiteness is tested as well.
    return finite (width, height) && width > 0.0f && height > 0.0f;
}

bool VtFftRuller::hasDrawableLevels() const noexcept
{
    return finite (minLevel, maxLevel) && maxLevel > minLevel;
}

bool VtFftRuller::hasDrawableFrequencies() const noexcept
{
    // The minimum must be above zero because the mapping takes the logarithm of max / min.
    return finite (minFrequency, maxFrequency) && minFrequency > 0.0f && maxFrequency > minFrequency;
}

float VtFftRuller::levelToY (float level) const noexcept
{
    // The minimum lies at the bottom and the maximum at 0. With -90 to 0 over a height of 180, -30
    // gives 60 * -180 / 90 + 180 = 60. An empty level range would divide by zero.
    return (level - minLevel) * (0.0f - height) / (maxLevel - minLevel) + height;
}

float VtFftRuller::frequencyToX (float frequency) const noexcept
{
    // Equal ratios take equal widths. With 20 to 20000 over a width of 900, a factor of ten spans
    // 300, so 200 lies at x = 300.
    return std::log10 (frequency / minFrequency) / (std::log10 (maxFrequency / minFrequency) / width);
}

float VtFftRuller::xToFrequency (float x) const noexcept
{
    // The inverse of frequencyToX: in the same example x = 300 gives 20 * 10^1 = 200.
    return minFrequency * std::pow (10.0f, std::log10 (maxFrequency / minFrequency) / width * x);
}

float VtFftRuller::yToLevel (float y) const noexcept
{
    // The inverse of levelToY: y = 60 in its example gives 90 * -120 / -180 - 90 = -30.
    return (maxLevel - minLevel) * (y - height) / (0.0f - height) + minLevel;
}

float VtFftRuller::getLevelStep() const noexcept
{
    const auto range = maxLevel - minLevel;
    // A range of 30 steps by 5, one of 90 by 10 and one of 120 by 20; exactly 40 already steps by
    // 10 and exactly 100 by 20.
    return range < 40.0f ? 5.0f : (std::abs (range) < 100.0f ? 10.0f : 20.0f);
}

String VtFftRuller::formatLevelLabel (float level)
{
    return general (level);
}

String VtFftRuller::formatFrequencyLabel (float frequency)
{
    if (frequency < 1000.0f)
        return general (frequency);

    const auto kilo = frequency / 1000.0f;
    // Whole thousands drop the decimal: 2000 becomes "2k", 1500 becomes "1.5k".
    return (roundToInt (frequency) % 1000 != 0 ? fixed (kilo, 1) : general (kilo)) + "k";
}

String VtFftRuller::formatLevelReadout (float level)
{
    // -12.34 reads "-12.3" and -120.4 reads "-120", which keeps the text short enough for its box.
    return std::abs (level) < 100.0f ? fixed (level, 1) : fixed ((float) roundToInt (level), 0);
}

String VtFftRuller::formatFrequencyReadout (float frequency)
{
    const auto magnitude = std::abs (frequency);

    // Decimals shrink as the number grows: 50 reads "50.0", 440 reads "440", 1234 reads "1.23k"
    // and 12345 reads "12.3k".
    if (magnitude < 100.0f) return fixed (frequency, 1);
    if (magnitude < 1000.0f) return fixed ((float) roundToInt (frequency), 0);
    if (magnitude < 10000.0f) return fixed (frequency / 1000.0f, 2) + "k";

    return fixed (frequency / 1000.0f, 1) + "k";
}

//==============================================================================
void VtFftRuller::buildGrid (Path& path)
{
    path.clear();
    // Lines are centred on their value: a thickness of 2 at y = 60 covers 59 to 61.
    const auto half = lineThickness * 0.5f;

    forEachLevelLine ([&] (float level) {
        path.addRectangle (0.0f, levelToY (level) - half, width, lineThickness);
    });

    forEachFrequencyLine ([&] (float f, int) {
        path.addRectangle (frequencyToX (f) - half, 0.0f, lineThickness, height);
    });
}

void VtFftRuller::buildLabels (Path& path)
{
    path.clear();

    if (! hasDrawableArea())
        return;

    const auto& a = levelLabelArea;

    // The maximum's label is lowered by half its box. With a font height of 20 that is -12 + 12 =
    // 0, so it starts at the top edge instead of reaching above it.
    if (hasDrawableLevels())
        addTextToPath (path, labelFont, formatLevelLabel (maxLevel), a.x, a.y + a.h * 0.5f, a.w, a.h, topRight, 0.0f, false);

    forEachLevelLine ([&] (float level) {
        addTextToPath (path, labelFont, formatLevelLabel (level), a.x, levelToY (level) + a.y, a.w, a.h, centredRight, 0.0f, false);
    });

    const auto& b = frequencyLabelArea;

    forEachFrequencyLine ([&] (float f, int index) {
        // Lines with another index stay in the grid but get no text, which leaves room between the
        // labels.
        if (index == 0 || index == 1 || index == 4)
            addTextToPath (path, labelFont, formatFrequencyLabel (f), frequencyToX (f) + b.x, b.y, b.w, b.h, centred, 0.0f, false);
    });
}

void VtFftRuller::buildCursorReadout (Path& path)
{
    path.clear();

    // The inverse maps divide by width and height and need a valid frequency ratio; without them
    // the path stays empty.
    if (! hasDrawableArea() || ! hasDrawableLevels() || ! hasDrawableFrequencies())
        return;

    const auto& l = levelBoxArea;
    // The level text follows the cursor only vertically, the frequency text below only
    // horizontally.
    addTextToPath (path, cursorFont, formatLevelReadout (yToLevel (cursorY)),
                   levelBoxOrigin.x + l.x, levelBoxOrigin.y + cursorY + l.y, l.w, l.h, centredRight, 0.0f, false);

    const auto& f = frequencyBoxArea;
    addTextToPath (path, cursorFont, formatFrequencyReadout (xToFrequency (cursorX)),
                   frequencyBoxOrigin.x + cursorX + f.x, frequencyBoxOrigin.y + f.y, f.w, f.h, centred, 0.0f, false);
}

void VtFftRuller::buildExtraLayer (Path&)
{
}

//==============================================================================
void VtFftRuller::paintLayer (Graphics& g, std::atomic<bool>& dirty, Path& layer, Colour colour,
                              VtFftRuller& owner, void (VtFftRuller::*build) (Path&))
{
    auto expected = true;

    // The flag is cleared before the build, so a change marked while building sets it again and
    // leads to another build at the next paint.
    if (dirty.compare_exchange_strong (expected, false))
        (owner.*build) (layer);

    g.setColour (colour);
    g.fillPath (layer);
}

void VtFftRuller::paintGrid (Graphics& g) { paintLayer (g, gridDirty, gridPath, gridColour, *this, &VtFftRuller::buildGrid); }
void VtFftRuller::paintLabels (Graphics& g) { paintLayer (g, labelsDirty, labelsPath, labelColour, *this, &VtFftRuller::buildLabels); }
void VtFftRuller::paintExtraLayer (Graphics& g) { paintLayer (g, extraDirty, extraPath, extraColour, *this, &VtFftRuller::buildExtraLayer); }

void VtFftRuller::paintCursorReadout (Graphics& g)
{
    // A hidden cursor keeps its dirty flag, so the readout is brought up to date when it is next
    // shown.
    if (! cursorVisible)
        return;

    if (cursorDirty)
    {
        buildCursorReadout (cursorPath);
        cursorDirty = false;
    }

    if (! g.isClipEmpty())
    {
        const auto& f = frequencyBoxArea;
        const auto& l = levelBoxArea;

        // renderBackdrop returns an invalid image for a box without size; the text is still drawn.
        if (frequencyBoxImage.isValid())
            g.drawImage (frequencyBoxImage, { frequencyBoxOrigin.x + cursorX + f.x, frequencyBoxOrigin.y + f.y, f.w, f.h });

        if (levelBoxImage.isValid())
            g.drawImage (levelBoxImage, { levelBoxOrigin.x + l.x, levelBoxOrigin.y + cursorY + l.y, l.w, l.h });
    }

    // The text comes after both images so that it lies on top of them.
    g.setColour (cursorTextColour);
    g.fillPath (cursorPath);
}

Image VtFftRuller::renderBackdrop (float boxWidth, float boxHeight, Colour backdrop)
{
    // Drawn at twice the size and scaled down by half, for smooth edges.
    const auto largeWidth = 2.0f * boxWidth, largeHeight = 2.0f * boxHeight;
    const auto w2 = roundToInt (largeWidth), h2 = roundToInt (largeHeight);
    const auto w = roundToInt (boxWidth), h = roundToInt (boxHeight);

    // No image of zero size: a font of height 0 (or a hostile one) gives no backdrop.
    if (! finite (largeWidth, largeHeight) || w <= 0 || h <= 0 || w2 <= 0 || h2 <= 0)
        return {};

    Image large (Image::ARGB, w2, h2, true);
    // A box of 50 x 24 is drawn at 100 x 48, which gives r = 8. It serves as corner radius, blur
    // radius and inset, so the blur has room to fade out towards the image's edge.
    const auto r = jmax (1, (int) std::floor (largeHeight / 6.0f));

    Path shape;
    shape.addRoundedRectangle ((float) r, (float) r,
                               jmax (0.0f, largeWidth - 2.0f * (float) r), jmax (0.0f, largeHeight - 2.0f * (float) r),
                               (float) r);

    {
        Graphics g (large);
        // The shadow itself is the backdrop: drawn unclipped, it also covers the shape, which is
        // never filled separately.
        drawDropShadow (ShadowParams (backdrop.withAlpha (backdropAlpha), {}, r, 1), g, shape, true);
    }

    Image result (Image::ARGB, w, h, true);

    {
        Graphics g (result);
        g.drawImageTransformed (large, AffineTransform::scale (0.5f));
    }

    return result;
}

} // namespace juce
