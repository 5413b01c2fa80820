#pragma once

#include <JuceHeader.h>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

/** Draws an angle-swept gradient (the brushed-metal look) of diameter d,
    centred in a square area of side A, into g.

    The colour of a pixel follows its angle about the centre: 0 at 9 o'clock,
    0.25 at 12, 0.5 at 3, clockwise. The offsets shift the pattern by whole
    pixels and wrap around, so they turn it without recomputing angles. With
    0 < ringWidth < d / 2 only a ring along the rim is drawn and g keeps its
    clip; otherwise g's clip is reduced to the disc, which callers use as their
    last step or inside a saved state. A diameter that rounds to no pixel draws
    nothing. */
void renderConicGradientImage (juce::Graphics& g, const juce::ColourGradient& gradient,
                               float diameter, float area, float offsetX, float offsetY, float ringWidth);

/** Makes a glowing round lamp of the given radius and colour in image. An image
    that already has the lamp's width is kept as it is, whatever its colour: pass
    an empty image to change the colour. */
void renderLampImage (juce::Image& image, float radius, juce::Colour colour);

/** The layer images of the product's knobs and push buttons, each rendered
    pixel by pixel once per size and then only composited. */
namespace KnobImages
{
/** Nearest integer, an exact half away from zero. */
inline float roundAway (double x) { return (float) std::round (x); }
/** Nearest integer, an exact half to the even neighbour. */
inline int roundEven (double x) { return (int) std::nearbyint (x); }

/** An ARGB image cleared to transparent, or a null image when a side is
    below one pixel. */
juce::Image makeImage (int width, int height);

/** A gradient from a list of (position, ARGB) stops between two points. */
juce::ColourGradient makeGradient (juce::Point<float> p1, juce::Point<float> p2, bool radial,
                                   std::initializer_list<std::pair<double, uint32_t>> stops);

/** A disc filling a square image, shaded by a radial gradient from its
    centre (stop 0) to its rim (stop 1). */
juce::Image makeRadialDisc (int size, std::initializer_list<std::pair<double, uint32_t>> stops);

/** A small uniform generator for grain textures. It leaves the C library's
    rand() sequence alone, which the host or other plug-ins may rely on. */
class Grain
{
public:
    explicit Grain (uint32_t seed = 0x9e3779b9u) : state (seed != 0 ? seed : 1u) {}
    /** 0 .. modulo - 1. */
    int next (int modulo) noexcept
    {
        state = step (state);
        return (int) (state % (uint32_t) modulo);
    }

    /** Moves on as if next() had been called this many times, in a few
        thousand operations whatever the count, so that a long texture can be
        drawn by several generators, each from its place in the sequence. */
    void skip (uint64_t draws) noexcept;

    /** One skip length worked out once, for skipping the same distance again
        and again (a row of a texture) in a few dozen operations each time. */
    class Leap
    {
    public:
        explicit Leap (uint64_t draws) noexcept;

    private:
        friend class Grain;
        std::array<uint32_t, 32> columns; // where each state bit goes
    };
    void skip (const Leap&) noexcept;

private:
    static uint32_t step (uint32_t s) noexcept
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }

    uint32_t state;
};

/** Opaque grey noise: pixel (x, y) has level
    roundEven (lift x (1 - y / size)) + base + grain.next (spread). */
juce::Image makeGrainImage (int size, float lift, int base, int spread, Grain& grain);

/** Knob geometry for a knob width in pixels (117 is the design width). */
struct KnobGeometry
{
    explicit KnobGeometry (int knobWidth);

    int width;
    float scale;       // width / 117
    float radius;      // width / 2
    float border;      // edge to cap
    float capDiameter; // Di
    float capRadius;   // Di / 2
    float ringWidth;   // e, the cap's edge ring
    float dotDiameter; // B, the scale dots
    float dotDistance; // D, scale dots and LED from the centre
    int ledSize;       // L, side of the LED image
    int capSize;       // n, side of the cap ring and face images
};

juce::Image renderBase (const KnobGeometry&, Grain&);
juce::Image renderLed (const KnobGeometry&);
juce::Image renderCapSheen (const KnobGeometry&);
juce::Image renderCapShadow (const KnobGeometry&);
juce::Image renderCapRing (const KnobGeometry&, bool limitedEdition);
juce::Image renderCapFace (const KnobGeometry&, bool limitedEdition, Grain&);

/** The colour of the pointer LED. */
constexpr uint32_t pointerRed = 0xffe01515u;

/** Push-button geometry for a push-area size in pixels. */
struct ButtonGeometry
{
    explicit ButtonGeometry (float size);

    float size;
    int bodySize;      // b
    int shadowSize;    // S14
    float inset;       // body offset in the push area
    float shadowInset; // inset x 1.2
};

juce::Image renderButtonBody (const ButtonGeometry&);
juce::Image renderButtonShadow (const ButtonGeometry&);
juce::Image renderButtonPressed (const ButtonGeometry&);
juce::Image renderButtonGlow (const ButtonGeometry&);
}
