/*
 * Lays out a strip of numbered radio buttons and draws their digits. Each button builds its digit
 * outlines once, in design units; the strip's layout then gives it a number area, from which it
 * derives a transform and, while faces are wanted, renders an off and an on image. Painting a
 * button copies one of these images. The plate, unlit digits and shadow are the same for buttons
 * of equal geometry, so they are kept in one SharedLayers that the strip owns and the buttons
 * refill when size or area differs.
 */
#include "plugin/editor/VtSnapshots.h"

namespace juce
{

namespace
{
// Bounding boxes of one digit cell's seventeen outlines (x from, x to,
// y from, y to), in design units: bars, uprights, diagonals, point.
struct Box
{
    float x0, x1, y0, y1;
};
// The index here is also the index into segmentKinds and the bit number in digitSegments, so the
// three tables must keep the same order.
constexpr Box segmentBoxes[17] = {
    // clang-format off
    { 11.90f, 15.80f, 7.67f, 8.88f },  { 15.83f, 19.11f, 7.68f, 8.87f },  { 17.56f, 19.58f, 8.25f, 13.65f },
    { 16.51f, 18.57f, 14.41f, 19.81f }, { 13.98f, 17.01f, 19.18f, 20.36f }, { 9.84f, 13.88f, 19.18f, 20.36f },
    { 9.30f, 11.40f, 14.30f, 19.83f },  { 10.33f, 12.39f, 8.24f, 13.76f },  { 10.82f, 14.62f, 13.44f, 14.62f },
    { 14.66f, 18.30f, 13.43f, 14.62f }, { 14.60f, 16.30f, 9.15f, 13.25f },  { 13.35f, 15.06f, 14.81f, 18.97f },
    { 15.66f, 18.06f, 9.12f, 13.26f },  { 10.94f, 13.86f, 14.82f, 18.96f }, { 12.45f, 14.16f, 9.17f, 13.24f },
    { 15.18f, 16.56f, 14.80f, 18.99f }, { 18.22f, 19.70f, 18.89f, 20.36f }
    // clang-format on
};

enum Kind
{
    bar,
    upright,
    risingDiagonal,
    fallingDiagonal,
    point
};
constexpr Kind segmentKinds[17] = { bar, bar, upright, upright, bar, bar, upright, upright, bar, bar,
                                    upright, upright, risingDiagonal, risingDiagonal, fallingDiagonal, fallingDiagonal, point };

// Lit segments per digit, as bit sets.
constexpr uint32 digitSegments[10] = {
    0xff, // 0: 0-7
    (1u << 0) | (1u << 4) | (1u << 5) | (1u << 10) | (1u << 11),
    0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200,
    0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x200,
    0x04 | 0x08 | 0x80 | 0x100 | 0x200,
    0x01 | 0x02 | 0x08 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200,
    0x01 | 0x02 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200,
    0x01 | 0x02 | 0x04 | 0x08,
    0x3ff,
    0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200
};

// A slanted outline filling its box: the display leans right by this share of a box's width.
void addSegment (Path& path, int index, float dx)
{
    // dx shifts the box sideways by whole cells: 0 for the tens, cellWidth for the units.
    const auto& b = segmentBoxes[index];
    const float x0 = b.x0 + dx, x1 = b.x1 + dx, w = x1 - x0, h = b.y1 - b.y0;

    switch (segmentKinds[index])
    {
        case bar:
            // The top edge starts, and the bottom edge stops, a fifth of the height further in.
            // Box 0 is 1.21 high, so its ends slant by about 0.24 units.
            path.addQuadrilateral (x0 + h * 0.2f, b.y0, x1, b.y0, x1 - h * 0.2f, b.y1, x0, b.y1);
            break;
        case upright:
            // The stroke is 0.55 of the box width, flush right at the top and flush left at the
            // bottom. Box 2 is 2.02 wide, which gives a stroke of 1.11 and a lean of 0.91.
            path.addQuadrilateral (x1 - 0.55f * w, b.y0, x1, b.y0, x0 + 0.55f * w, b.y1, x0, b.y1);
            break;
        case risingDiagonal:
            path.addQuadrilateral (x1 - 0.35f * w, b.y0, x1, b.y0, x0 + 0.35f * w, b.y1, x0, b.y1);
            break;
        case fallingDiagonal:
            path.addQuadrilateral (x0, b.y0, x0 + 0.35f * w, b.y0, x1, b.y1, x1 - 0.35f * w, b.y1);
            break;
        case point:
            path.addRoundedRectangle (x0, b.y0, w, h, w * 0.25f);
            break;
    }
}

// From the leftmost to the rightmost edge in segmentBoxes, 10.4 units, so the second cell begins
// where the first one ends.
constexpr float cellWidth = 19.70f - 9.30f;
}

//==============================================================================
VtSnapshots::SnapshotNumber::SnapshotNumber (int n, SharedLayers& layers)
    : Button ("SnapButton_" + String (n)), shared (layers), number (n)
{
    setClickingTogglesState (true);

    // All seventeen segments of both cells go in, so the bounds that resized() scales and centres
    // by are the same for every number.
    for (int cell = 0; cell < 2; ++cell)
        for (int s = 0; s < 17; ++s)
            addSegment (unlitSegments, s, (float) cell * cellWidth);

    // Number 7 gives 0 and 7, number 32 gives 3 and 2. The remainder keeps both digits inside the
    // ten entries of digitSegments.
    const int digits[2] = { (number / 10) % 10, number % 10 };
    for (int cell = 0; cell < 2; ++cell)
        for (int s = 0; s < 17; ++s)
            if ((digitSegments[digits[cell]] >> s) & 1u)
                addSegment (litSegments, s, (float) cell * cellWidth);
}

void VtSnapshots::SnapshotNumber::setNumberArea (Rectangle<float> area)
{
    numberArea = area;
    // setBounds() calls resized() only when the size changes, so a new area has to start the
    // layout itself.
    resized();
}

void VtSnapshots::SnapshotNumber::resized()
{
    const auto segments = unlitSegments.getBounds();
    // Without an area the faces are dropped, and paintButton() then draws nothing.
    if (numberArea.isEmpty() || segments.getHeight() <= 0.0f)
    {
        numberTransform = {};
        faces = {};
        return;
    }

    // The digits take about 0.77 of the area's height: 69 pixels of 90. Scaling works from the
    // origin, so the translation then brings the centre of the digits to the centre of the area.
    const float s = numberArea.getHeight() * 0.76666665f / segments.getHeight();
    const auto scaled = segments.transformedBy (AffineTransform::scale (s));
    numberTransform = AffineTransform::scale (s).translated (numberArea.getCentre() - scaled.getCentre());

    plate.clear();
    const float corner = numberArea.getWidth() / 10.0f;
    plate.addRoundedRectangle (numberArea.getX(), numberArea.getY(), numberArea.getWidth(), numberArea.getHeight(), corner, corner);
    // Old faces go even when none are wanted, so a stale size is never painted and
    // setFacesWanted() can see that they are missing.
    faces = {};
    if (facesWanted)
        renderFaces();
}

void VtSnapshots::SnapshotNumber::setFacesWanted (bool wanted)
{
    facesWanted = wanted;
    // renderFaces() fills both faces or clears both, so testing the first is enough.
    if (wanted && ! faces[0].isValid())
        renderFaces();
}

// What the faces of every button of an evenly laid out strip share, and both
// faces of one button at least: the plate with the unlit digits under the
// lit ones, and the shadow over them. The shadow is drawn alone and laid
// over each face: black over a clear image keeps each pixel's coverage as its
// alpha, so laying it over blends exactly as drawing it on the face would.
// The strip keeps the last pair made.
struct VtSnapshots::SharedLayers
{
    int width = 0, height = 0;
    Rectangle<float> numberArea;
    Image base, shade;
};

const VtSnapshots::SharedLayers& VtSnapshots::SnapshotNumber::sharedLayers()
{
    // The area is compared in button coordinates, where fractions left by rounding the button
    // positions can differ. Buttons that differ refill the layers for themselves.
    if (shared.base.isValid() && shared.width == getWidth() && shared.height == getHeight() && shared.numberArea == numberArea)
        return shared;

    shared = { getWidth(), getHeight(), numberArea, Image (Image::ARGB, getWidth(), getHeight(), true),
               Image (Image::ARGB, getWidth(), getHeight(), true) };
    {
        Graphics g (shared.base);
        g.setColour (plateColour);
        g.fillPath (plate);
        // Unlit segments keep 5 percent of the segment colour, just enough to show on the plate.
        g.setColour (segmentColour.interpolatedWith (plateColour, 0.95f));
        g.fillPath (unlitSegments, numberTransform);
    }
    Graphics g (shared.shade);
    drawInnerShadow (shadow, g, plate);
    return shared;
}

void VtSnapshots::SnapshotNumber::renderFaces()
{
    if (getWidth() <= 0 || getHeight() <= 0 || numberArea.isEmpty())
    {
        faces = {};
        return;
    }

    // Set before sharedLayers(), which draws the shadow with them. Both values derive from
    // numberArea, so the area comparison there covers the shadow too. The casts cut fractions: an
    // area of 55 x 33 gives radius 5 and offset 2.
    shadow.radius = (int) (numberArea.getWidth() / 10.0f);
    shadow.offset.y = (int) (numberArea.getHeight() * 0.066666666f);

    const auto& layers = sharedLayers();
    for (int lit = 0; lit < 2; ++lit)
    {
        auto& face = faces[(size_t) lit];
        // Image copies share their pixels, so a real copy is needed; drawing the digits would
        // otherwise mark the shared plate.
        face = layers.base.createCopy();
        Graphics g (face);
        g.setColour (lit != 0 ? segmentColour : segmentColour.withBrightness (0.4f));
        g.fillPath (litSegments, numberTransform);
        // drawImageAt() uses the current opacity, so it is set to full for the shadow.
        g.setOpacity (1.0f);
        g.drawImageAt (layers.shade, 0, 0);
    }
}

void VtSnapshots::SnapshotNumber::paintButton (Graphics& g, bool, bool)
{
    // Both faces are rendered at layout; a paint only picks one.
    const auto& face = faces[getToggleState() ? 1 : 0];
    if (face.isValid())
        g.drawImageAt (face, 0, 0);
}

//==============================================================================
VtSnapshots::VtSnapshots()
{
    // Made before the buttons, which keep references to it, and declared before them as a member,
    // so it is also destroyed after them.
    faceLayers = std::make_unique<SharedLayers>();
    for (int i = 0; i < numSnapshots; ++i)
        buttons[(size_t) i] = std::make_unique<SnapshotNumber> (i + 1, *faceLayers);

    for (int i = 0; i < numSnapshots; ++i)
    {
        auto& b = *buttons[(size_t) i];
        b.setRadioGroupId (radioGroupId, dontSendNotification);
        addAndMakeVisible (b);
        // A click on the button already lit leaves it on, so its index is reported again.
        b.onClick = [this, i, safe = Component::SafePointer<Button> (&b)] {
            // Buttons the radio group turns off pass silently.
            if (onSnapshotClicked && safe != nullptr && safe->getToggleState())
                onSnapshotClicked (i);
        };
    }
}

VtSnapshots::~VtSnapshots() = default;

void VtSnapshots::setFacesWanted (bool wanted)
{
    for (auto& b : buttons)
        b->setFacesWanted (wanted);
}

void VtSnapshots::setSelectedSnapshot (int index)
{
    // The radio group turns the previously lit button off, also without notification. Index 40
    // lights the last button, -3 the first.
    buttons[(size_t) jlimit (0, numSnapshots - 1, index)]->setToggleState (true, dontSendNotification);
}

bool VtSnapshots::isAnyMouseOver() const
{
    for (auto& source : Desktop::getInstance().getMouseSources())
        if (auto* c = source.getComponentUnderMouse())
            if ((c == this || isParentOf (c)) && (! source.isTouch() || source.isDragging()))
                return true;
    return false;
}

void VtSnapshots::mouseEnter (const MouseEvent&)
{
    if (! mouseOver && isAnyMouseOver())
    {
        mouseOver = true;
        notifyMouseOver (true);
    }
}

void VtSnapshots::mouseExit (const MouseEvent&)
{
    // Moving from the strip's background onto a button is an exit too, though the pointer is still
    // inside; isAnyMouseOver() keeps that from being reported.
    if (mouseOver && ! isAnyMouseOver())
    {
        mouseOver = false;
        notifyMouseOver (false);
    }
}

void VtSnapshots::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
}

void VtSnapshots::resized()
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    // One unit e fits a grid of 97 x 9, with buttons of 6 x 4 units and number areas of 5 x 3. At
    // 970 x 90, e is 10: the buttons measure 60 x 40 and start at 5, 5, and the first area starts
    // at 10, 10.
    const float e = jmin ((float) w / 97.0f, (float) h / 9.0f);
    const int bw = (int) (6.0f * e), bh = (int) (4.0f * e);
    const int left = (w - 16 * bw) / 2, top = (h - 2 * bh) / 2;
    const float areaTop = ((float) h - 7.0f * e) / 2.0f;

    for (int i = 0; i < numSnapshots; ++i)
    {
        const int column = i % 16, row = i / 16;
        auto& b = *buttons[(size_t) i];
        b.setBounds (left + column * bw, top + row * bh, bw, bh);

        const Rectangle<float> area ((float) column * 6.0f * e + ((float) w - 95.0f * e) / 2.0f,
                                     areaTop + (float) row * 4.0f * e, 5.0f * e, 3.0f * e);
        // Button bounds are whole pixels but the areas are not rounded. Subtracting the position
        // keeps the remainder, so the numbers stay evenly spaced: at e = 1.25 the buttons step by
        // 7 pixels and the areas by 7.5.
        b.setNumberArea (area - b.getPosition().toFloat());
    }

    repaint();
}

} // namespace juce
