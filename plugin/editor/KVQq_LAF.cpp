/*
 * Renders the unit's knob and button pictures, shares them through JUCE's image cache, and paints
 * knobs, value labels, menus and buttons with them. Setting a size or an edition fills the stored
 * layers, so painting does no rendering and skips a layer that is not there. The look also keeps
 * the face angle of the knobs, one slot per registered knob: a drag commits the slot's phase, then
 * updates it from the distance moved, and drawRotarySlider reads the angle back.
 */
#include "plugin/editor/KVQq_LAF.h"

#include "plugin/core/AutomatableParamIndex.h"
#include "plugin/editor/KVQq_Slider.h"
#include "plugin/shared/EmbeddedResources.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
constexpr float twoPi = 6.2831855f;
const Colour menuText { 0xffb2b5beu };
}

KVQq_LAF::KVQq_LAF()
    : regularFont (UiFonts::regular()),
      boldFont (UiFonts::bold()),
      knobFont (UiFonts::regular())
{
}

KVQq_LAF::~KVQq_LAF() = default;

//==============================================================================
bool KVQq_LAF::takeFromCache (std::initializer_list<Slot> slots)
{
    // All or nothing: slots are filled only after every one has passed the test. If a ring is
    // cached but its face is not, neither is taken, so a set never mixes old and new pictures.
    for (auto& slot : slots)
    {
        // A layer of another size may still sit under the id (another editor
        // at another scale): it does not count.
        auto cached = ImageCache::getFromHashCode (slot.id);
        // Both sides are compared with one number, so layers are expected to be square.
        if (! cached.isValid() || cached.getWidth() != slot.size || cached.getHeight() != slot.size)
            return false;
    }

    for (auto& slot : slots)
        slot.image = ImageCache::getFromHashCode (slot.id);
    return true;
}

void KVQq_LAF::keepRendered (std::initializer_list<Slot> slots)
{
    for (auto& slot : slots)
    {
        // Counts every valid picture that was rendered, also one that the cache does not take.
        if (slot.image.isValid())
            ++renderedImages;

        // The cache keeps the first image of an id: adding to an occupied id
        // would only pile up images nobody can look up.
        if (slot.image.isValid() && ! ImageCache::getFromHashCode (slot.id).isValid())
            ImageCache::addImageToCache (slot.image, slot.id);
    }
}

void KVQq_LAF::setKnobSize (const int& newWidth)
{
    if (newWidth == knobWidth)
        return;

    // The render calls below read the geometry, so it has to be complete before the first of them.
    knobWidth = newWidth;
    knob = KnobImages::KnobGeometry (newWidth);
    scale = knob.scale;
    knobFont = regularFont.withHeight (15.6f * scale);

    renderCapSheenImage();
    renderCapImages();
    renderBaseImages();
    renderCapShadowImage();
}

void KVQq_LAF::setLimitedEdition (bool shouldBeLimited)
{
    if (shouldBeLimited == limitedEdition)
        return;

    limitedEdition = shouldBeLimited;
    // A width of 0 means no size has been set; the flag alone is kept, and the first setKnobSize
    // renders with it.
    if (knobWidth == 0)
        return;

    // The plate and the LED are drawn without the edition flag, so they stay as they are.
    renderCapSheenImage();
    renderCapImages();
    renderCapShadowImage();
}

void KVQq_LAF::renderBaseImages()
{
    auto& base = knobLayers[baseLayer];
    auto& led = knobLayers[ledLayer];
    // Plate and LED are looked up as a pair, so a miss on either renders both. The references in
    // the slots and in the lambda name the same images, which is how the rendered pictures reach
    // the slots.
    takeOrRender ({ { baseImageId, base, knob.width }, { ledImageId, led, knob.ledSize } }, [&] {
        base = KnobImages::renderBase (knob, grain);
        led = KnobImages::renderLed (knob);
    });
}

void KVQq_LAF::renderCapSheenImage()
{
    auto& sheen = knobLayers[capSheenLayer];
    // The size in a slot must be the size the recipe really renders. If the two differed, the
    // cached picture would be refused and rendered again on each request.
    takeOrRender ({ { capId (3), sheen, KnobImages::roundEven (knob.capDiameter) } },
                  [&] { sheen = KnobImages::renderCapSheen (knob); });
}

void KVQq_LAF::renderCapShadowImage()
{
    auto& shadow = knobLayers[capShadowLayer];
    takeOrRender ({ { capId (0), shadow, knob.width } }, [&] { shadow = KnobImages::renderCapShadow (knob); });
}

void KVQq_LAF::renderCapImages()
{
    auto& ring = knobLayers[capRingLayer];
    auto& face = knobLayers[capFaceLayer];
    // Both recipes depend on the edition, so ring and face are fetched together and always belong
    // to the same one.
    takeOrRender ({ { capId (1), ring, knob.capSize }, { capId (2), face, knob.capSize } }, [&] {
        ring = KnobImages::renderCapRing (knob, limitedEdition);
        face = KnobImages::renderCapFace (knob, limitedEdition, grain);
    });
}

void KVQq_LAF::setButtonSize (const int& size)
{
    // The flag makes the first call render even when the size asked for equals that of the default
    // geometry.
    if (buttonRendered && (float) size == button.size)
        return;

    buttonRendered = true;
    button = KnobImages::ButtonGeometry ((float) size);

    auto& body = buttonImages[buttonBody];
    auto& shadow = buttonImages[buttonShadow];
    auto& pressed = buttonImages[buttonPressed];
    auto& glow = buttonImages[buttonGlow];
    takeOrRender ({ { buttonBodyId, body, button.bodySize }, { buttonShadowId, shadow, button.shadowSize }, { buttonPressedId, pressed, button.bodySize }, { buttonGlowId, glow, button.bodySize } }, [&] {
        body = KnobImages::renderButtonBody (button);
        shadow = KnobImages::renderButtonShadow (button);
        pressed = KnobImages::renderButtonPressed (button);
        glow = KnobImages::renderButtonGlow (button);
    });
}

//==============================================================================
int KVQq_LAF::registerGripPhase()
{
    // A slot is an index and not a pointer, so it stays good when the vector moves its contents to
    // grow.
    gripPhases.push_back ({});
    return (int) gripPhases.size() - 1;
}

void KVQq_LAF::commitGripPhase (int slot)
{
    // The angle does not change here; only the phase from which later updates count does. An
    // unknown slot is ignored.
    if (isPositiveAndBelow (slot, (int) gripPhases.size()))
        gripPhases[(size_t) slot].basePhase = gripPhases[(size_t) slot].phase;
}

float KVQq_LAF::updateGripPhase (float gripDelta, int slot)
{
    // A knob without a slot passes -1 and gets the resting angle back.
    if (! isPositiveAndBelow (slot, (int) gripPhases.size()))
        return getGripAngle (slot);

    auto& grip = gripPhases[(size_t) slot];
    // The phase keeps its sign, so dragging down turns the face the other way.
    const float phase = std::fmod (gripDelta / 100.0f + grip.basePhase, 1.0f);
    // The delta is the whole distance since the anchor, so each call starts from basePhase and
    // rounding does not add up. From a base of 0.75 a delta of 50 gives 1.25, wrapped to 0.25, a
    // quarter turn; from 0.25 a delta of -50 gives -0.25. Cutting to hundredths makes the face
    // move in steps of 3.6 degrees.
    grip.phase = std::trunc (phase * 100.0f) / 100.0f;
    grip.angle = grip.phase * twoPi;
    return grip.angle;
}

float KVQq_LAF::getGripAngle (int slot) const
{
    return isPositiveAndBelow (slot, (int) gripPhases.size()) ? gripPhases[(size_t) slot].angle
                                                              : GripPhase {}.angle;
}

// Returns a dot from 0 to 16 that drawRotarySlider turns into an angle. GAIN goes by the value,
// the other listed knobs by the proportion of travel.
int KVQq_LAF::ledDotFor (int parameterIndex, float proportion, double value)
{
    switch (parameterIndex)
    {
        case LO_BOOST:
        case LO_CUT:
        case HI_BOOST_CURVE:
        // Half travel gives 16 * 0.5 / 0.96 = 8.33, so dot 8. The test for 0.96 comes first, so
        // rounding in the division cannot leave the top at dot 15.
        case HI_BOOST:
            // The top dot covers the last 4 % of travel.
            return proportion >= 0.96f ? 16 : jlimit (0, 16, (int) std::floor (16.0f * proportion / 0.96f));

        case HI_CUT:
        {
            const auto& detents = EmbeddedResources::hiCutDetents;
            // Travel is brought to a scale of 0 to 10 before it is compared with the detents. The
            // small tolerance makes a tie count as one even when float rounding has moved it a
            // little.
            const float target = 10.0f * proportion;
            int nearest = 0;
            for (int i = 1; i < (int) detents.size(); ++i)
            {
                // A tie goes to the higher detent.
                if (std::abs (detents[(size_t) i] - target) <= std::abs (detents[(size_t) nearest] - target) + 1.0e-5f)
                    nearest = i;
            }
            // Two neighbouring detents share a dot: indexes 4 and 5 both give dot 2.
            return nearest / 2;
        }

        case GAIN:
            // Works in tenths: -8 gives 0.039 and dot 0, 0 gives 8.519 and dot 8, and 8 gives
            // 16.999 and dot 16. Values further out are held at the ends.
            return jlimit (0, 16, (int) ((std::round (10.0 * value) + 80.0) * 0.106 + 0.039));

        default:
            return 16;
    }
}

//==============================================================================
void KVQq_LAF::drawRotarySlider (Graphics& g, int, int, int, int, float proportion,
                                 float startAngle, float endAngle, Slider& slider)
{
    const float r = knob.radius, ir = knob.capRadius, s = scale;
    const auto* productKnob = dynamic_cast<KVQq_Slider*> (&slider);
    // A slider of another type is still drawn: -1 gives it the resting face and the last dot.
    const int parameter = productKnob != nullptr ? productKnob->getParameterIndex() : -1;
    const int gripSlot = productKnob != nullptr ? productKnob->getGripSlot() : -1;

    // Still layers are put on whole pixels, so they are copied without being resampled; only the
    // face and the LED need a transform.
    const auto drawAt = [&g] (const Image& image, float x, float y) {
        if (image.isValid())
            g.drawImageAt (image, (int) x, (int) y);
    };
    const auto drawTransformed = [&g] (const Image& image, const AffineTransform& t) {
        if (image.isValid())
            g.drawImageTransformed (image, t);
    };

    // Images are drawn with the opacity of the current fill, which an earlier drawing step may
    // have lowered.
    g.setOpacity (1.0f);
    drawAt (knobLayers[baseLayer], 0.0f, 0.0f);
    drawAt (knobLayers[capShadowLayer], 0.0f, 0.0f);
    drawAt (knobLayers[capRingLayer], r - ir, r - ir);
    // The turn must happen with the face's centre at the origin, so the face is shifted there
    // before it and to the knob's centre after it.
    drawTransformed (knobLayers[capFaceLayer],
                     AffineTransform::translation (-ir, -ir).rotated (getGripAngle (gripSlot)).translated (r, r));
    drawAt (knobLayers[capSheenLayer], r - ir, r - ir);

    const int dot = ledDotFor (parameter, proportion, slider.getValue());
    // 0.0625 is one sixteenth, so dot 8 lies halfway between the two angles and dot 16 at the end.
    const float angle = startAngle + (float) dot * 0.0625f * (endAngle - startAngle);
    // The LED is first pushed up past the cap's edge and then turned, so it travels on a circle
    // around the knob. Turning before the shift would only spin it on the spot.
    drawTransformed (knobLayers[ledLayer],
                     AffineTransform::translation (-11.7f * s, -11.7f * s - (9.36f * s + ir)).rotated (angle).translated (r, r));
}

//==============================================================================
Font KVQq_LAF::getLabelFont (Label&)
{
    // JUCE also asks for this font when a label opens its editor, so typed text matches the text
    // drawn below.
    return knobFont;
}

void KVQq_LAF::drawLabel (Graphics& g, Label& label)
{
    const auto bounds = label.getLocalBounds().toFloat();
    const float corner = 5.0f * scale;

    g.setColour (labelFill);
    g.fillRoundedRectangle (bounds, corner);

    auto outline = labelOutline;
    // While the label is edited, the editor draws the text; drawing it here as well would show it
    // twice. The outline then keeps its full strength.
    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f; // isEnabled looks at the parents too
        g.setColour (labelText.withMultipliedAlpha (alpha));
        g.setFont (knobFont);

        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).translated (0, (int) KnobImages::roundAway (scale));
        // At least one line is allowed, also when the box is lower than the font. An area 20 high
        // with a font of 15.6 gives 1.28, so one line.
        const int lines = jmax (1, (int) ((float) area.getHeight() / knobFont.getHeight()));
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
        outline = labelOutline.withMultipliedAlpha (alpha);
    }

    g.setColour (outline);
    g.drawRoundedRectangle (bounds, corner, 1.0f);
}

// Left empty so that the fill and outline from drawLabel show around the open editor.
void KVQq_LAF::fillTextEditorBackground (Graphics&, int, int, TextEditor&) {}
void KVQq_LAF::drawTextEditorOutline (Graphics&, int, int, TextEditor&) {}

//==============================================================================
Font KVQq_LAF::getPopupMenuFont()
{
    return regularFont.withHeight (15.0f * scale);
}

void KVQq_LAF::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.setGradientFill (ColourGradient (Colour (0xff373737u), 0.0f, 0.0f, Colour (0xff282828u), 0.0f, (float) height, false));
    g.fillAll();
    g.setColour (Colour (0x99000000u));
    g.drawRect (0, 0, width, height, 1);
}

void KVQq_LAF::drawPopupMenuSectionHeader (Graphics& g, const Rectangle<int>& area, const String& sectionName)
{
    g.setFont (boldFont.withHeight (15.0f * scale));
    g.setColour (menuText);
    // The text sits at the bottom of the upper 80 % of the row, which leaves a gap above the first
    // item.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), Justification::bottomLeft, 1);
}

void KVQq_LAF::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area,
                                  bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                  const String& text, const String& shortcutKeyText,
                                  const Drawable* icon, const Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves a line one pixel high in the middle: in a row of 9 pixels, 4 are taken off above
        // it.
        r.removeFromTop (roundToInt (((float) r.getHeight() * 0.5f) - 0.5f));
        g.setColour (menuText.withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);

    // An inactive item gets no highlight under the pointer and keeps its faded text.
    if (isHighlighted && isActive)
    {
        ColourGradient highlight (Colour (0xff414141u), 0.0f, (float) r.getY(),
                                  Colour (0xff1e1e1eu), 0.0f, (float) r.getBottom(), false);
        highlight.addColour (0.5, Colour (0xff282828u));
        g.setGradientFill (highlight);
        g.fillRect (r);
        // The gradient has replaced the drawing colour, so it is set again for the tick, the arrow
        // and the text.
        g.setColour (menuText);
    }
    else
    {
        g.setColour (menuText.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The side margin is 5 pixels but shrinks in narrow menus: a width of 60 gives 3.
    r.reduce (jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // A row 26 high allows a font of 20; a larger menu font is cut down to fit.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The column is taken off even without an icon or a tick, so the texts of such items line up.
    // An icon wins over a tick and pushes the text half a column further.
    auto iconArea = r.removeFromLeft (roundToInt (maxFontHeight)).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * font.getAscent();
        // The arrow's strip is cut from the row before the text is drawn, so the two do not
        // overlap.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // A copy is made smaller, so the item's own font is not changed.
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
    }
}

//==============================================================================
void KVQq_LAF::drawButtonBackground (Graphics& g, Button&, const Colour&, bool, bool isDown)
{
    const auto draw = [&g] (const Image& image, int x, int y) {
        if (image.isValid())
            g.drawImageAt (image, x, y);
    };

    g.setOpacity (1.0f);
    if (isDown)
    {
        // Pressed, the shadow moves out by about 5 % of its inset and the body moves in by 2.5 %:
        // an inset of 50 becomes 51. The pressed layer and the glow share the body's place and
        // must come after it.
        const int d = (int) (button.shadowInset - KnobImages::roundAway (button.shadowInset * 0.05f));
        const int inset = (int) (1.025f * button.inset);
        draw (buttonImages[buttonShadow], d, d);
        draw (buttonImages[buttonBody], inset, inset);
        draw (buttonImages[buttonPressed], inset, inset);
        draw (buttonImages[buttonGlow], inset, inset);
    }
    else
    {
        draw (buttonImages[buttonShadow], (int) button.shadowInset, (int) button.shadowInset);
        draw (buttonImages[buttonBody], (int) button.inset, (int) button.inset);
    }
}

void KVQq_LAF::drawToggleButton (Graphics& g, ToggleButton& b, bool isHighlighted, bool isDown)
{
    // The picture follows the press alone; the toggle state is not shown here.
    drawButtonBackground (g, b, {}, isHighlighted, isDown);
}
