/*
 * Pre-renders a round metallic button into three layers when it is sized and stacks them when it
 * is painted. Geometry turns the height into whole-pixel diameters, which resized uses to draw the
 * unlit body, the red face and a dark vignette. paintButton shows the body at rest and adds the
 * other two layers while the button is pressed or on. The layers are square with the height as
 * their side, so the width has no influence.
 */
#include "plugin/editor/KVQ_FFT_MainButton.h"
#include "plugin/editor/KnobImageRendering.h"

using namespace juce;

namespace
{
int roundAway (double x) { return (int) KnobImages::roundAway (x); }
int makeEven (int x) { return (x % 2 != 0) ? x - 1 : x; }
// Lowers x by one if its parity differs from other: 7 against 10 becomes 6. Two diameters of equal
// parity differ by an even number, so the smaller circle can be centred in the larger one on whole
// pixels.
int withParityOf (int x, int other) { return ((x - other) % 2 != 0) ? x - 1 : x; }

using Stops = std::initializer_list<std::pair<double, uint32_t>>;

// The three metallic discs, outermost first.
const Stops discStops[] = {
    { { 0.0, 0xff6e6464 }, { 0.18, 0xffd8d2cd }, { 0.32, 0xffd7cecc }, { 0.5, 0xff64645f }, { 0.68, 0xff8f8c87 }, { 0.82, 0xff928b85 }, { 1.0, 0xff6e6464 } },
    { { 0.0, 0xff6e6464 }, { 0.13, 0xffbbb4b0 }, { 0.37, 0xffb4b4b4 }, { 0.5, 0xff6a6464 }, { 0.63, 0xffbbb4b0 }, { 0.87, 0xffb4b4b4 }, { 1.0, 0xff6e6464 } },
    { { 0.0, 0xff6d6364 }, { 0.15, 0xffbab4b0 }, { 0.35, 0xffb4b4b4 }, { 0.5, 0xff696364 }, { 0.65, 0xffbbb4af }, { 0.85, 0xffb3b4b4 }, { 1.0, 0xff6e6464 } },
};
}

KVQ_FFT_MainButton::Geometry::Geometry (int h)
    : height (h)
{
    // For a height of 78 the body is 70 and the unit 1, and the shadow goes from 71 up to 72. The
    // discs and the face come to about 68, 56, 46 and 22 before rounding. Each size takes its
    // parity from the one before it, so the order of these lines matters.
    body = makeEven (roundAway (0.8974359 * h));
    unit = (float) body / 70.0f;
    shadow = roundAway ((float) body + unit);
    shadow += shadow % 2 != 0 ? 1 : 0;
    disc1 = roundAway (0.9714286 * body);
    disc2 = withParityOf (roundAway (0.8 * body), disc1);
    disc3 = withParityOf (roundAway (0.6571429 * body), disc2);
    face = withParityOf (roundAway (0.31428573 * body), disc3);
}

KVQ_FFT_MainButton::KVQ_FFT_MainButton()
    : Button ("button")
{
    setClickingTogglesState (true);
}

void KVQ_FFT_MainButton::resized()
{
    const int H = getHeight();
    const Geometry geo (H);
    bodyImage = KnobImages::makeImage (H, H);
    litImage = KnobImages::makeImage (H, H);
    vignetteImage = KnobImages::makeImage (H, H);
    // A height of 1 still makes an image, but its body rounds down to 0. Clearing the three layers
    // together avoids painting leftovers of an earlier size.
    if (! bodyImage.isValid() || geo.body <= 0)
    {
        bodyImage = litImage = vignetteImage = {};
        return;
    }

    const float h = (float) H, g = (float) geo.body, u = geo.unit, half = h * 0.5f;
    const float d3 = (float) geo.disc3, faceSize = (float) geo.face;
    const float v = (h - faceSize) * 0.5f;

    {
        Graphics body (bodyImage);

        const float m = (float) geo.shadow;
        // The shadow sits one unit right of and three units below the centre, at (40, 42) for a
        // height of 78. It is solid black to 70% of its radius and then fades out.
        const Point<float> shadowCentre (half + u, half + 3.0f * u);
        body.setGradientFill (KnobImages::makeGradient (shadowCentre, shadowCentre.translated (m * 0.5f, 0.0f), true,
                                                        { { 0.0, 0xff000000 }, { 0.7, 0xff000000 }, { 1.0, 0x00000000 } }));
        body.fillEllipse (shadowCentre.x - m * 0.5f, shadowCentre.y - m * 0.5f, m, m);

        // Drawn from largest to smallest, as each disc covers the middle of the previous one. The
        // index also picks the matching row of discStops, so both lists must keep the same order.
        const int discs[] = { geo.disc1, geo.disc2, geo.disc3 };
        for (int i = 0; i < 3; ++i)
        {
            Graphics::ScopedSaveState saved (body);
            renderConicGradientImage (body, KnobImages::makeGradient ({ 0.0f, 0.0f }, { g, 0.0f }, false, discStops[i]),
                                      (float) discs[i], h, 0.0f, 0.0f, 0.0f);
        }

        const float ringXY = (float) roundAway ((h - d3) * 0.5);
        body.setColour (Colour (0xbf161616));
        body.drawEllipse (ringXY, ringXY, d3 + 0.1f * h / 78.0f, d3 + 0.1f * h / 78.0f, g / 140.0f);

        body.setGradientFill (ColourGradient (Colour (0xff3c3c3c), 0.0f, v, Colour (0xff2d2d2d), 0.0f, v + faceSize, false));
        body.fillEllipse (v, v, faceSize, faceSize);
        body.setColour (Colour (0xff505050).withAlpha (0.6f));
        body.drawEllipse (v, v, faceSize, faceSize, g / 350.0f);
    }
    {
        Graphics lit (litImage);
        // The inset of 1/280 of the body is larger than the half stroke (1/700) by which the
        // face's edge line reaches inwards, so that line stays visible around the red.
        const float i = g / 280.0f;
        lit.setGradientFill (ColourGradient (Colour (0xfffc463c), 0.0f, v + i, Colour (0xfffc1e20), 0.0f, v + faceSize - i, false));
        lit.fillEllipse (v + i, v + i, faceSize - 2.0f * i, faceSize - 2.0f * i);
    }
    {
        Graphics vignette (vignetteImage);
        const Point<float> centre (half, half + 3.0f * u);
        vignette.setGradientFill (KnobImages::makeGradient (centre, centre.translated (g * 0.5f, 0.0f), true,
                                                            { { 0.0, 0x00000000 }, { 0.5, 0x00000000 }, { 1.0, 0xff000000 } }));
        vignette.fillEllipse ((h - d3) * 0.5f, (h - d3) * 0.5f, d3, d3);
    }
}

void KVQ_FFT_MainButton::paintButton (Graphics& g, bool, bool down)
{
    g.drawImageAt (bodyImage, 0, 0);
    if (! (down || getToggleState()))
        return;

    g.drawImageAt (litImage, 0, 0);
    // The opacity is set after the red face is drawn, so only the vignette is weaker when the
    // button is on but not pressed.
    g.setOpacity (down ? 1.0f : 0.75f);
    g.drawImageAt (vignetteImage, 0, 0);
}
