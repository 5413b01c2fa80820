/*
 * Prepares a knob's pictures when its size is set and stacks them at paint time. setKnobSize
 * derives the measures from the side first, because the four render steps read them. Shading, cap
 * and shadow come from the process-wide image cache when a knob of the same side has made them;
 * the scale dots and the pointer path are built for each knob. Painting turns just the pointer, so
 * a value change needs no new image.
 */
#include "plugin/editor/KVQ_FFT_Slider_LAF.h"
#include "plugin/shared/UiLook.h"
#include "plugin/editor/KVQ_FFT_RotarySlider.h"
#include "plugin/editor/KnobImageRendering.h"

using namespace juce;

namespace
{
// The cap layers depend on the knob's side only, so the four knobs of a
// window (and every window of the process) share them in the image cache.
enum Layer
{
    shadingLayer,
    capLayer,
    shadowLayer
};
// Four ids are set aside per side: side 75 uses offsets 300 to 302 and side 76 starts at 304. A
// fifth layer would run into the next side's ids.
constexpr int64 layerCacheBase = 0x4b56510000000000; // + side x 4 + layer

// Returns the cached image or renders and stores it; a failed render is not stored, so the next
// call tries again. Image copies share their pixels, so drawing into a returned image would change
// every knob that uses it.
template <typename Render>
Image sharedLayer (int side, Layer layer, Render&& render)
{
    const int64 id = layerCacheBase + (int64) side * 4 + (int64) layer;
    auto image = ImageCache::getFromHashCode (id);
    if (! image.isValid())
    {
        image = render();
        if (image.isValid())
            ImageCache::addImageToCache (image, id);
    }
    return image;
}
}

void KVQ_FFT_Slider_LAF::setKnobSize (const int& width, const int& height, KVQ_FFT_RotarySlider& knob)
{
    knobSize = jmin (width, height);
    knobRadius = (float) knobSize * 0.5f;
    sizeFactor = (float) knobSize / 75.0f;
    ringWidth = jmax (1.0f, KnobImages::roundAway (10.0 * sizeFactor));
    capDiameter = KnobImages::roundAway ((float) knobSize - 2.0f * ringWidth);
    capRadius = capDiameter * 0.5f;
    lineWidth = jmax (1.0f, KnobImages::roundAway (2.0 * sizeFactor));

    renderShadingImage();
    renderCapImage();
    renderScaleImage (knob);
    renderShadowImage();
}

void KVQ_FFT_Slider_LAF::renderShadingImage()
{
    const int c = capDiameter > 0.0f ? (int) capDiameter : 0;
    shadingImage = sharedLayer (knobSize, shadingLayer, [this, c] {
        auto image = KnobImages::makeImage (c, c);
        if (! image.isValid())
            return image;

        Graphics g (image);
        const auto gradient = [this] (uint32_t edge, uint32_t middle) {
            // Both ends have the same colour because a conic sweep ends where it began; unequal
            // ends would show a seam. The dark middle lies opposite, with clear stretches between.
            return KnobImages::makeGradient ({ 0.0f, 0.0f }, { capDiameter, 0.0f }, false,
                                             { { 0.0, edge }, { 0.13, 0x00000000 }, { 0.37, 0x00000000 }, { 0.5, middle }, { 0.63, 0x00000000 }, { 0.87, 0x00000000 }, { 1.0, edge } });
        };
        renderConicGradientImage (g, gradient (0x80000000, 0x8c000000), capDiameter, capDiameter, 0.0f, 0.0f, lineWidth);
        renderConicGradientImage (g, gradient (0x66000000, 0x66000000), capDiameter - 2.0f * lineWidth, capDiameter, 0.0f, 0.0f, 0.0f);
        return image;
    });
}

void KVQ_FFT_Slider_LAF::renderCapImage()
{
    const float c = capRadius, l = lineWidth;
    pointerPath.clear();
    pointerPath.addRectangle (-0.059f * c, 1.3f * l - c, 0.118f * c, c / 1.7f);

    const int side = capDiameter > 0.0f ? (int) capDiameter : 0;
    capImage = sharedLayer (knobSize, capLayer, [this, side, l] {
        auto image = KnobImages::makeImage (side, side);
        if (! image.isValid())
            return image;

        const float d = capDiameter;
        Graphics g (image);
        Path outer;
        outer.addEllipse (0.0f, 0.0f, d, d);
        g.reduceClipRegion (outer);
        g.setGradientFill (ColourGradient (Colour (0xffd8d2cd), 0.0f, 0.0f, Colour (0xff928b85), 0.0f, d, false));
        g.fillEllipse (0.0f, 0.0f, d, d);

        Path inner;
        inner.addEllipse (l, l, d - 2.0f * l, d - 2.0f * l);
        // The smaller clip leaves a rim one line wide showing the vertical gradient beneath.
        g.reduceClipRegion (inner);
        g.setGradientFill (ColourGradient (Colour (0xffbbb4b0), l, 0.0f, Colour (0xffb4b4b4), d - l, 0.0f, false));
        g.fillEllipse (l, l, d - 2.0f * l, d - 2.0f * l);
        return image;
    });
}

// Not shared through the cache, since the dots depend on the knob's interval, angles and number of
// labels.
void KVQ_FFT_Slider_LAF::renderScaleImage (KVQ_FFT_RotarySlider& knob)
{
    // Cleared before the early return, so a knob without a scale image keeps no old press targets.
    dotPaths.clear();
    scaleImage = capDiameter > 0.0f ? KnobImages::makeImage (knobSize, knobSize) : Image();
    if (! scaleImage.isValid())
        return;

    const float k = sizeFactor, R = knobRadius;
    // At side 75 the dot centres lie 33.5 from the middle; the big dots reach 36, inside the
    // knob's 37.5.
    const float dotY = -(6.0f * k + capRadius);
    const auto params = knob.getRotaryParameters();
    const float start = params.startAngleRadians, sweep = params.endAngleRadians - params.startAngleRadians;
    const auto place = [R] (float angle) { return AffineTransform::rotation (angle).translated (R, R); };

    Graphics g (scaleImage);
    g.setColour (UiPalette::captionGrey());

    if (knob.getInterval() < 1.0)
    {
        Path small;
        small.addEllipse (-0.5f * k, dotY - 0.5f * k, k, k);
        // The two ends are left to the big dots; over 270 degrees the small ones are 6.75 degrees
        // apart.
        for (int i = 1; i <= 39; ++i)
            g.fillPath (small, place (start + sweep * (float) i / 40.0f));
    }

    Path big;
    big.addEllipse (-2.5f * k, dotY - 2.5f * k, 5.0f * k, 5.0f * k);
    const int n = knob.getNumScaleLabels();
    for (int i = 0; i < n; ++i)
    {
        auto dot = big;
        // Four labels give dots at 0, 1/3, 2/3 and 1 of the sweep. A single label sits at the
        // start, which also avoids dividing by zero.
        dot.applyTransform (place (start + (n > 1 ? (float) i / (float) (n - 1) : 0.0f) * sweep));
        g.fillPath (dot);
        dotPaths.push_back (std::move (dot));
    }
}

void KVQ_FFT_Slider_LAF::renderShadowImage()
{
    // Without a cap the side can still be 1 or 2 pixels, enough for an image, so the shadow is
    // dropped explicitly.
    if (capDiameter <= 0.0f)
    {
        shadowImage = {};
        return;
    }

    shadowImage = sharedLayer (knobSize, shadowLayer, [this] {
        auto image = KnobImages::makeImage (knobSize, knobSize);
        if (! image.isValid())
            return image;

        const float k = sizeFactor, R = knobRadius, c = capRadius, C = capDiameter;
        Graphics g (image);
        g.setColour (Colour (0x59000000));
        g.drawEllipse (R - c, R - c, C, C, k * 0.5f);

        const float d = jmax (2.0f * k, 2.0f) + C;
        // The shadow sits slightly right of and below the centre; at side 75 it is 57 wide around
        // (38.5, 40.5), so it shows past the 55 wide cap.
        const Point<float> centre (R + k, R + 3.0f * k);
        g.setGradientFill (KnobImages::makeGradient (centre, centre.translated (d * 0.5f, 0.0f), true,
                                                     { { 0.0, 0xff000000 }, { 0.5, 0xff000000 }, { 1.0, 0x00000000 } }));
        g.fillEllipse (centre.x - d * 0.5f, centre.y - d * 0.5f, d, d);
        return image;
    });
}

void KVQ_FFT_Slider_LAF::drawRotarySlider (Graphics& g, int, int, int, int, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, Slider&)
{
    // Equals the ring width, 10 at side 75, and centres the cap-sized images. Shading is drawn
    // last so that it darkens the pointer as well.
    const int o = (int) (knobRadius - capRadius);
    g.drawImageAt (scaleImage, 0, 0);
    g.drawImageAt (shadowImage, 0, 0);
    g.drawImageAt (capImage, o, o);
    g.setColour (Colour (0xff000000));
    g.fillPath (pointerPath, AffineTransform::rotation (rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle))
                                 .translated (knobRadius, knobRadius));
    g.drawImageAt (shadingImage, o, o);
}
