/*
 * Builds the cap layers of the filter knobs for one width and paints them with a track and a value
 * arc. setKnobSize works out the geometry first and then has the layers fetched from the
 * process-wide image cache or rendered; painting only puts the stored layers together. The edition
 * flag selects both the cache ids and the recipes.
 */
#include "plugin/editor/KVQq_FilterSlider_LAF.h"
#include "library/widgets/VtFontHeight.h"

#include "plugin/editor/KVQq_FilterSlider.h"
#include "plugin/shared/UiLook.h"

using namespace juce;

namespace
{
constexpr float pi = MathConstants<float>::pi;
using KnobImages::roundEven;
}

//==============================================================================
KVQq_FilterSlider_LAF::KVQq_FilterSlider_LAF() : regularFont (UiFonts::regular()) {}

juce::int64 KVQq_FilterSlider_LAF::idFor (Layer layer) const noexcept
{
    // The order must match the Layer enum, which serves as the index. The ring, for example, is
    // 10, or 263 in the limited edition.
    const juce::int64 ids[numLayers] { capShadowId, capRingId, capFaceId, capSheenId };
    return ids[layer] + (limited ? limitedEditionOffset : 0);
}

void KVQq_FilterSlider_LAF::takeOrRender (Layer layer, int size, const std::function<Image()>& render)
{
    const auto id = idFor (layer);
    auto cached = ImageCache::getFromHashCode (id);
    if (cached.isValid() && cached.getWidth() == size)
    {
        layers[(size_t) layer] = cached;
        return;
    }

    layers[(size_t) layer] = render();
    // If the id already holds an image of another size, the new one stays with this look alone and
    // the cached one is left in place.
    if (layers[(size_t) layer].isValid() && ! cached.isValid())
        ImageCache::addImageToCache (layers[(size_t) layer], id);
}

void KVQq_FilterSlider_LAF::setKnobSize (const int& newWidth)
{
    if (newWidth == width)
        return;

    const float k = (float) newWidth / 90.0f;
    setLabelLook (withLayoutHeight (regularFont, 15.6f * k), (float) newWidth / 117.0f);
    // renderBaseImages and the painting read width, so it must be set before the layers are built.
    width = newWidth;

    // The product's cap recipes at the filter knob's proportions.
    geometry = KnobImages::KnobGeometry (newWidth);
    // The general geometry is narrowed to this knob's cap. The order matters, since diameter,
    // radius and cap size follow from the border.
    geometry.border = jmax (1.0f, (float) roundEven (21.0f * k));
    geometry.capDiameter = (float) roundEven ((float) newWidth - 2.0f * geometry.border);
    geometry.capRadius = geometry.capDiameter * 0.5f;
    geometry.ringWidth = (float) roundEven (1.25f * k);
    geometry.capSize = roundEven (geometry.capDiameter);

    renderCapSheenImage();
    renderCapImages();
    renderBaseImages();
    renderCapShadowImage();
}

void KVQq_FilterSlider_LAF::setLimitedEdition (bool shouldBeLimited)
{
    if (shouldBeLimited == limited)
        return;
    limited = shouldBeLimited;
    // Before the first setKnobSize there is no geometry to render from; the flag is kept and used
    // then.
    if (width == 0)
        return;
    renderCapSheenImage();
    renderCapImages();
    renderCapShadowImage();
}

void KVQq_FilterSlider_LAF::renderBaseImages()
{
    const float k = (float) width / 90.0f, r = (float) width / 2.0f;
    arcRadius = 31.25f * k;
    arcThickness = 4.25f * k;
    // Path adds to what it holds, so without clearing, the arcs of earlier sizes would stay.
    arcPath.clear();
    // The track runs clockwise from 216 to 504 degrees, counted from twelve o'clock. The value arc
    // takes its angles from the slider and covers the track only if those are the same.
    arcPath.addCentredArc (r, r, arcRadius, arcRadius, 0.0f, 1.2f * pi, 2.8f * pi, true);
}

void KVQq_FilterSlider_LAF::renderCapSheenImage()
{
    takeOrRender (sheenLayer, geometry.capSize, [this] { return KnobImages::renderCapSheen (geometry); });
}

void KVQq_FilterSlider_LAF::renderCapShadowImage()
{
    takeOrRender (shadowLayer, geometry.width, [this] { return KnobImages::renderCapShadow (geometry); });
}

void KVQq_FilterSlider_LAF::renderCapImages()
{
    takeOrRender (ringLayer, geometry.capSize, [this] { return KnobImages::renderCapRing (geometry, limited); });
    takeOrRender (faceLayer, geometry.capSize, [this] { return KnobImages::renderCapFace (geometry, limited, grain); });
}

void KVQq_FilterSlider_LAF::drawRotarySlider (Graphics& g, int, int, int, int, float p,
                                              float startAngle, float endAngle, Slider& slider)
{
    const float r = (float) width / 2.0f, ir = geometry.capRadius;
    const auto draw = [&g] (const Image& image, const AffineTransform& t) {
        if (image.isValid())
            g.drawImageTransformed (image, t);
    };

    g.setOpacity (1.0f);
    draw (layers[shadowLayer], {});
    draw (layers[ringLayer], AffineTransform::translation (r - ir, r - ir));
    // The face is moved so that its centre is at the origin, turned there, then put at the knob's
    // centre. The ring and the sheen do not turn.
    draw (layers[faceLayer], AffineTransform::translation (-ir, -ir)
                                 .rotated (getGripAngle (KVQq_FilterSlider::sharedGripSlot))
                                 .translated (r, r));
    draw (layers[sheenLayer], AffineTransform::translation ((float) (int) (r - ir), (float) (int) (r - ir)));

    const PathStrokeType stroke (arcThickness, PathStrokeType::curved, PathStrokeType::rounded);
    g.setColour (Colour (0xff120407u));
    g.strokePath (arcPath, stroke);

    Path value;
    // With the track's angles, p = 0.5 ends at 2 pi, straight up.
    value.addCentredArc (r, r, arcRadius, arcRadius, 0.0f, startAngle, startAngle + p * (endAngle - startAngle), true);
    const auto* knob = dynamic_cast<KVQq_FilterSlider*> (&slider);
    // The cast picks the 0 to 255 overload of withAlpha; 0x73 is about 45 %. A slider of another
    // type gets the full colour.
    g.setColour (Colour (0xffd91f1fu).withAlpha ((uint8) (knob != nullptr && knob->isBypassed() ? 0x73 : 0xff)));
    g.strokePath (value, stroke);
}
