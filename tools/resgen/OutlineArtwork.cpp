#include "OutlineArtwork.h"

#include <cmath>

namespace
{
using P = juce::Point<float>;
using Points = std::vector<P>;

constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

double signedArea (const Points& pts)
{
    double sum = 0.0;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        auto& a = pts[i];
        auto& b = pts[(i + 1) % pts.size()];
        sum += (double) a.x * b.y - (double) b.x * a.y;
    }
    return sum * 0.5;
}

// Solid polygons get a positive area in y-down coordinates (the direction
// JUCE's own rectangles and ellipses take); holes the opposite.
void addPolygon (juce::Path& path, Points pts, bool hole = false)
{
    if ((signedArea (pts) < 0.0) != hole)
        std::reverse (pts.begin(), pts.end());

    path.startNewSubPath (pts.front());
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo (pts[i]);
    path.closeSubPath();
}

// Angles as JUCE measures them: 0 at twelve o'clock, growing clockwise.
P onCircle (P centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

Points circle (P centre, float radius, int steps = 32)
{
    Points pts;
    for (int i = 0; i < steps; ++i)
        pts.push_back (onCircle (centre, radius, juce::MathConstants<float>::twoPi * (float) i / (float) steps));
    return pts;
}

Points arcBand (P centre, float innerRadius, float outerRadius, float fromAngle, float toAngle, int steps = 16)
{
    Points pts;
    for (int i = 0; i <= steps; ++i)
        pts.push_back (onCircle (centre, outerRadius, fromAngle + (toAngle - fromAngle) * (float) i / (float) steps));
    for (int i = steps; i >= 0; --i)
        pts.push_back (onCircle (centre, innerRadius, fromAngle + (toAngle - fromAngle) * (float) i / (float) steps));
    return pts;
}

// A straight stroke of the given thickness between two points, square ends.
Points bar (P from, P to, float thickness)
{
    auto dir = to - from;
    auto length = dir.getDistanceFromOrigin();
    P normal { -dir.y / length * thickness * 0.5f, dir.x / length * thickness * 0.5f };
    return { from + normal, to + normal, to - normal, from - normal };
}

Points roundedRect (juce::Rectangle<float> r, float corner, int stepsPerCorner = 6)
{
    Points pts;
    const P centres[] = { { r.getRight() - corner, r.getY() + corner },
                          { r.getRight() - corner, r.getBottom() - corner },
                          { r.getX() + corner, r.getBottom() - corner },
                          { r.getX() + corner, r.getY() + corner } };

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= stepsPerCorner; ++i)
            pts.push_back (onCircle (centres[c], corner,
                                     (float) c * 90.0f * degrees + 90.0f * degrees * (float) i / (float) stepsPerCorner));
    return pts;
}

juce::Path textOutline (juce::Typeface::Ptr face, const juce::String& text, float height)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (face).withHeight (height), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

//==============================================================================
// Maker logo: a ringed "V" mark followed by the name in capitals.
juce::Path logo (juce::Typeface::Ptr face)
{
    juce::Path path;
    const P centre { 24.0f, 24.0f };
    addPolygon (path, circle (centre, 22.0f, 48));
    addPolygon (path, circle (centre, 17.0f, 48), true);
    addPolygon (path, bar ({ 14.0f, 14.0f }, { 24.0f, 35.0f }, 5.0f));
    addPolygon (path, bar ({ 34.0f, 14.0f }, { 24.0f, 35.0f }, 5.0f));
    addPolygon (path, circle ({ 24.0f, 34.5f }, 2.5f, 12));

    auto name = textOutline (face, "VANTOREL", 40.0f);
    name.applyTransform (name.getTransformToScaleToFit ({ 56.0f, 10.0f, 1000.0f, 28.0f }, true,
                                                        juce::Justification::centredLeft));
    path.addPath (name);
    return path;
}

// Unit connection: the USB trident, lying on its side with the arrowhead to the right.
juce::Path unitConnection()
{
    juce::Path path;
    const float stroke = 6.0f;

    addPolygon (path, bar ({ 50.0f, 12.0f }, { 50.0f, 86.0f }, stroke));
    addPolygon (path, { { 50.0f, 0.0f }, { 60.0f, 16.0f }, { 40.0f, 16.0f } });
    addPolygon (path, circle ({ 50.0f, 88.0f }, 10.0f));

    // Left branch ends in a circle.
    addPolygon (path, bar ({ 50.0f, 66.0f }, { 28.0f, 50.0f }, stroke));
    addPolygon (path, circle ({ 28.0f, 50.0f }, stroke * 0.5f, 12));
    addPolygon (path, bar ({ 28.0f, 50.0f }, { 28.0f, 36.0f }, stroke));
    addPolygon (path, circle ({ 28.0f, 32.0f }, 7.0f));

    // Right branch ends in a square.
    addPolygon (path, bar ({ 50.0f, 54.0f }, { 72.0f, 40.0f }, stroke));
    addPolygon (path, circle ({ 72.0f, 40.0f }, stroke * 0.5f, 12));
    addPolygon (path, bar ({ 72.0f, 40.0f }, { 72.0f, 30.0f }, stroke));
    addPolygon (path, { { 65.0f, 18.0f }, { 79.0f, 18.0f }, { 79.0f, 32.0f }, { 65.0f, 32.0f } });

    // Drawn upright above; a quarter turn clockwise, exactly: (x, y) -> (100 - y, x).
    path.applyTransform (juce::AffineTransform (0.0f, -1.0f, 100.0f, 1.0f, 0.0f, 0.0f));
    return path;
}

// Menu bar icon 0: an eight-toothed gear with a round hole.
juce::Path gear()
{
    juce::Path path;
    const P centre { 50.0f, 50.0f };
    const float outer = 46.0f, root = 35.0f;
    Points pts;

    for (int tooth = 0; tooth < 8; ++tooth)
    {
        auto a = (float) tooth * 45.0f * degrees;
        pts.push_back (onCircle (centre, root, a - 14.0f * degrees));
        pts.push_back (onCircle (centre, outer, a - 8.0f * degrees));
        pts.push_back (onCircle (centre, outer, a));
        pts.push_back (onCircle (centre, outer, a + 8.0f * degrees));
        pts.push_back (onCircle (centre, root, a + 14.0f * degrees));
        // The root between this tooth and the next (which starts at a + 31 degrees).
        for (int i = 1; i < 4; ++i)
            pts.push_back (onCircle (centre, root, a + (14.0f + 17.0f * (float) i / 4.0f) * degrees));
    }

    addPolygon (path, pts);
    addPolygon (path, circle (centre, 14.0f), true);
    return path;
}

// Menu bar icon 1: a rounded frame holding seven bars of different heights.
juce::Path analyserBars()
{
    juce::Path path;
    addPolygon (path, roundedRect ({ 4.0f, 14.0f, 92.0f, 72.0f }, 12.0f));
    addPolygon (path, roundedRect ({ 11.0f, 21.0f, 78.0f, 58.0f }, 6.0f), true);

    const float heights[] = { 18.0f, 34.0f, 26.0f, 44.0f, 30.0f, 22.0f, 12.0f };
    const float bottom = 73.0f, width = 6.0f, pitch = 10.0f, firstX = 17.0f;

    for (int i = 0; i < 7; ++i)
    {
        auto x = firstX + pitch * (float) i;
        addPolygon (path, { { x, bottom - heights[i] }, { x + width, bottom - heights[i] }, { x + width, bottom }, { x, bottom } });
    }
    return path;
}

// Menu bar icon 2: a capital S between two sets of three sound-wave arcs.
juce::Path audition (juce::Typeface::Ptr face)
{
    juce::Path path;
    const P centre { 50.0f, 50.0f };

    for (int ring = 0; ring < 3; ++ring)
    {
        auto inner = 24.0f + 8.0f * (float) ring;
        addPolygon (path, arcBand (centre, inner, inner + 4.0f, 55.0f * degrees, 125.0f * degrees));
        addPolygon (path, arcBand (centre, inner, inner + 4.0f, 235.0f * degrees, 305.0f * degrees));
    }

    auto letter = textOutline (face, "S", 60.0f);
    letter.applyTransform (letter.getTransformToScaleToFit ({ 39.0f, 32.0f, 22.0f, 36.0f }, true));
    path.addPath (letter);
    return path;
}

// Menu bar icons 3 and 4: plain arrowheads.
juce::Path arrowhead (bool pointsLeft)
{
    juce::Path path;
    if (pointsLeft)
        addPolygon (path, { { 25.0f, 50.0f }, { 70.0f, 18.0f }, { 70.0f, 82.0f } });
    else
        addPolygon (path, { { 75.0f, 50.0f }, { 30.0f, 82.0f }, { 30.0f, 18.0f } });
    return path;
}

// Main menu: undo, an arrow that leaves to the left and curls round to the right and down.
juce::Path undoArrow()
{
    juce::Path path;
    addPolygon (path, { { 6.0f, 36.0f }, { 30.0f, 16.0f }, { 30.0f, 56.0f } });
    addPolygon (path, bar ({ 28.0f, 36.0f }, { 58.0f, 36.0f }, 8.0f));
    addPolygon (path, arcBand ({ 58.0f, 58.0f }, 18.0f, 26.0f, 0.0f, 180.0f * degrees, 24));
    addPolygon (path, bar ({ 58.0f, 80.0f }, { 38.0f, 80.0f }, 8.0f));
    return path;
}
}

std::vector<OutlineArtwork::Outline> OutlineArtwork::build (juce::Typeface::Ptr wordmarkFace)
{
    std::vector<Outline> outlines;
    outlines.push_back ({ "Logo.outline", logo (wordmarkFace) });
    outlines.push_back ({ "UnitConnection.outline", unitConnection() });
    outlines.push_back ({ "MenuGear.outline", gear() });
    outlines.push_back ({ "MenuBars.outline", analyserBars() });
    outlines.push_back ({ "MenuAudition.outline", audition (wordmarkFace) });
    outlines.push_back ({ "MenuPrevious.outline", arrowhead (true) });
    outlines.push_back ({ "MenuNext.outline", arrowhead (false) });
    outlines.push_back ({ "MainMenuUndo.outline", undoArrow() });
    return outlines;
}
