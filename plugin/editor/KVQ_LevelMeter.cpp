/*
 * Draws two columns of twelve lamps from prerendered images and lights them from two level values
 * in the store. Layout fetches the images for the current size and works out a transform for each
 * lamp; painting then only picks an image per lamp. The images are made at twice the drawn size
 * and painted at half scale. Levels arrive through the listener call or refreshFromStore, and both
 * pass through litSegments, which turns decibels into a count of lamps.
 */
#include "plugin/editor/KVQ_LevelMeter.h"
#include "plugin/editor/EditorWarmUp.h"
#include "library/widgets/VtFontHeight.h"

#include "library/widgets/Shadows.h"
#include "plugin/core/NonAutomatableParamIndex.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
// The bounds are exclusive and tested in array order, so the entries must rise: indices 0 to 7
// take the first zone, 8 to 10 the second and 11 the third.
struct Zone
{
    int below; // segments under this index use the zone
    juce::int64 cacheId;
    uint32 colour;
};

// 8 yellow-green, 3 yellow, 1 red from the bottom.
const Zone zones[] {
    { 8, KVQ_LevelMeter::litLowId, 0xff9acd32u },
    { 11, KVQ_LevelMeter::litMidId, 0xffffff00u },
    { KVQ_LevelMeter::segmentCount, KVQ_LevelMeter::litTopId, 0xffff0000u },
};

}

KVQ_LevelMeter::KVQ_LevelMeter (VtParamsManager* m, int ch) : manager (m), caption ({}, {}), channel (ch)
{
    caption.setText (channel == 0 ? "IN" : "OUT", dontSendNotification);
    caption.setColour (Label::backgroundColourId, Colour (0x00000000u));
    caption.setColour (Label::outlineColourId, Colour (0x00000000u));
    caption.setColour (Label::textColourId, UiPalette::lightGrey());
    caption.setJustificationType (Justification::centred);
    caption.setEditable (false, false);
    addAndMakeVisible (caption);

    if (manager != nullptr)
    {
        // Only this channel's two indices are listened to, which is why the listener call needs no
        // check of the channel.
        manager->addNonAutomatableListener (this, levelIndex (false), false);
        manager->addNonAutomatableListener (this, levelIndex (true), false);
    }
}

KVQ_LevelMeter::~KVQ_LevelMeter()
{
    // All four indices are removed, so the list holds for either channel.
    if (manager != nullptr)
        for (int index : { HARDWARE_IN_LEVEL_L, HARDWARE_IN_LEVEL_R, HARDWARE_OUT_LEVEL_L, HARDWARE_OUT_LEVEL_R })
            manager->removeNonAutomatableListener (this, index);
}

int KVQ_LevelMeter::levelIndex (bool right) const noexcept
{
    // Adding 1 for the right side relies on each right index coming directly after its left one.
    return (channel == 0 ? HARDWARE_IN_LEVEL_L : HARDWARE_OUT_LEVEL_L) + (right ? 1 : 0);
}

int KVQ_LevelMeter::litSegments (float level) noexcept
{
    // A NaN would pass through the limits below, and casting it to int is undefined; infinities
    // count as no signal too.
    if (! std::isfinite (level))
        return 0;
    // The 36 dB below +24 map onto 12 lamps, rounded up so that a lamp lights as soon as its 3 dB
    // step is entered. A level of 0 gives -24, then 12, so 4 lamps; 10 gives 22, then 7.33, so 8;
    // -12 and below give none.
    const float lit = std::ceil (12.0f * (jlimit (-36.0f, 0.0f, level - 24.0f) + 36.0f) / 36.0f);
    return jlimit (0, segmentCount, (int) lit);
}

void KVQ_LevelMeter::refreshFromStore()
{
    if (manager == nullptr)
        return;
    litLeft = litSegments ((float) (double) manager->getNonAutomatableValue (levelIndex (false)));
    litRight = litSegments ((float) (double) manager->getNonAutomatableValue (levelIndex (true)));
    repaint();
}

void KVQ_LevelMeter::nonAutomatableParamChanged (int index, const var& value)
{
    refresh.applyNowOrRefreshLater ([&] {
        const int lit = litSegments ((float) (double) value);
        if (index == HARDWARE_IN_LEVEL_L || index == HARDWARE_OUT_LEVEL_L)
            litLeft = lit;
        else if (index == HARDWARE_IN_LEVEL_R || index == HARDWARE_OUT_LEVEL_R)
            litRight = lit;
        repaint();
    });
}

//==============================================================================
namespace
{
// Each layer for a meter of this size: the scale is its height over the
// design height of 177.
float scaleOf (int height) { return (float) height / 177.0f; }

// A lamp's cell: side a, its disc of diameter d centred in it.
struct Lamp
{
    // Declaration order matters: d and a are computed from s, and side from a.
    float s, d, a;
    int side;

    // At the design height of 177 this gives s 1, a disc of 8 (7.5 rounded) and a cell of 25
    // pixels.
    explicit Lamp (int height)
        : s (scaleOf (height)), d (std::round (7.5f * s)), a (25.0f * s), side (roundToInt (a)) {}
};

Image renderOff (int, int height)
{
    const Lamp lamp (height);
    const float s = lamp.s, d = lamp.d, a = lamp.a;
    const int side = lamp.side;
    if (side <= 0)
        return {};
    const Rectangle<float> disc ((a - d) / 2.0f, (a - d) / 2.0f, d, d);

    auto offImage = KnobImages::makeImage (side, side);
    auto discImage = KnobImages::makeImage (side, side);
    {
        Graphics g (discImage);
        g.setGradientFill (ColourGradient (Colour (0xff232323u), a / 2.0f, a / 2.0f,
                                           Colour (0xff2a2a2au), a / 2.0f, (a - d) / 2.0f, true));
        g.fillEllipse (disc);
    }
    Graphics g (offImage);
    g.drawImageAt (discImage, 0, 0);
    g.setColour (Colour (0xff787878u));
    g.drawEllipse (disc, 0.25f * s);
    return offImage;
}

template <size_t zone>
Image renderLit (int, int height)
{
    const Lamp cell (height);
    if (cell.side <= 0)
        return {};

    auto image = KnobImages::makeImage (cell.side, cell.side);
    Image lamp;
    renderLampImage (lamp, cell.d, Colour (zones[zone].colour));
    if (lamp.isValid())
    {
        Graphics g (image);
        // Centres the lamp. One larger than the cell gets a negative offset and loses its edges:
        // 30 in 25 gives -2.5, floored to -3.
        const int offset = (int) std::floor ((cell.a - (float) lamp.getWidth()) / 2.0f);
        g.drawImageAt (lamp, offset, offset);
    }
    return image;
}

Image renderPlate (int width, int height)
{
    const float s = scaleOf (height);
    const int w2 = 2 * width, h2 = 2 * height;
    if (w2 <= 0 || h2 <= 0)
        return {};
    auto background = KnobImages::makeImage (w2, h2);
    Graphics g (background);
    const float c = 2.0f * (float) roundToInt (10.0f * s);
    Path plate;
    plate.addRoundedRectangle (0.0f, 0.0f, (float) w2, (float) h2, c);
    g.setColour (Colour (0xff141617u));
    g.fillPath (plate);
    drawInnerShadow (ShadowParams (Colour (0xff000000u), {}, (int) c, 0), g, plate);

    Path rim;
    // The rim is inset by half its 1.2 * s stroke, so the outer edge of the line falls on the
    // plate's edge; the corner radius shrinks by the same amount to stay concentric.
    rim.addRoundedRectangle (0.6f * s, 0.6f * s, (float) w2 - 1.2f * s, (float) h2 - 1.2f * s, c - 0.6f * s);
    g.setColour (Colours::white.withBrightness (0.2f));
    g.strokePath (rim, PathStrokeType (1.2f * s, PathStrokeType::mitered, PathStrokeType::butt));
    return background;
}

// clang-format off
const struct { juce::int64 id; EditorWarmUp::Render render; } layers[] {
    { KVQ_LevelMeter::offId,        renderOff },
    { KVQ_LevelMeter::litLowId,     renderLit<0> },
    { KVQ_LevelMeter::litMidId,     renderLit<1> },
    { KVQ_LevelMeter::litTopId,     renderLit<2> },
    { KVQ_LevelMeter::backgroundId, renderPlate },
};
// clang-format on
}

void KVQ_LevelMeter::renderStaticLayers (int width, int height)
{
    for (auto& l : layers)
        EditorWarmUp::layer (l.id, width, height, l.render);
}

void KVQ_LevelMeter::buildImages()
{
    // Same order as layers, which is matched by position: a new layer needs its image added here
    // at the same place.
    Image* const images[] { &offImage, &litLowImage, &litMidImage, &litTopImage, &background };
    for (size_t i = 0; i < std::size (layers); ++i)
        *images[i] = EditorWarmUp::cachedLayer (layers[i].id, getWidth(), getHeight(), layers[i].render);
}

void KVQ_LevelMeter::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = scale = h / 177.0f;

    buildImages();

    // Must follow buildImages, as these entries share the images it has just set.
    for (int i = 0; i < segmentCount; ++i)
        segmentImages[(size_t) i] = i < zones[0].below ? litLowImage : i < zones[1].below ? litMidImage
                                                                                          : litTopImage;

    caption.setFont (withLayoutHeight (UiFonts::bold(), 13.0f * s));
    caption.setBounds (0, 2 * roundToInt (6.25f * s), getWidth(), 2 * roundToInt (6.5f * s));

    const float cell = 12.5f * s, m = 6.25f * s;
    // Puts the column centres at one and two thirds of the width: at w 60 and s 1 the left edges
    // are 13.75 and 33.75, with cells 12.5 wide.
    const float leftX = w / 3.0f - m;
    const float rightX = w - leftX - cell;
    const float y0 = h - 31.25f * s;
    // Eleven gaps for twelve lamps. At h 177 the bottom cell starts at 145.75, the step is 117 /
    // 11, about 10.64, and the top cell starts at 28.75. Cells are taller than the step, so
    // neighbours overlap.
    const float step = (h - 60.0f * s) / (float) (segmentCount - 1);
    for (int i = 0; i < segmentCount; ++i)
    {
        const float y = y0 - (float) i * step;
        leftTransforms[(size_t) i] = AffineTransform::scale (0.5f).translated (leftX, y);
        rightTransforms[(size_t) i] = AffineTransform::scale (0.5f).translated (rightX, y);
    }
}

void KVQ_LevelMeter::paint (Graphics& g)
{
    if (background.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageTransformed (background, AffineTransform::scale (0.5f));

    const auto column = [&] (int lit, const std::array<AffineTransform, segmentCount>& transforms) {
        lit = jlimit (0, segmentCount, lit);
        for (int i = 0; i < segmentCount; ++i)
        {
            const auto& image = i < lit ? segmentImages[(size_t) i] : offImage;
            if (image.isValid())
                g.drawImageTransformed (image, transforms[(size_t) i]);
        }
    };
    column (litLeft, leftTransforms);
    column (litRight, rightTransforms);
}
