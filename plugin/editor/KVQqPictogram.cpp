/*
 * Shows a picture button from an image that is rendered again on each resize through the
 * subclass's renderImage(), so paint() only copies it. renderPeak() is a renderer that subclasses
 * can call for that.
 */
#include "plugin/editor/KVQqPictogram.h"

#include "plugin/editor/KnobImageRendering.h"

using namespace juce;

void KVQqPictogram::paint (Graphics& g)
{
    if (image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (image, 0, 0);
}

void KVQqPictogram::resized()
{
    renderImage();
}

void KVQqPictogram::renderPeak (const Peak& p)
{
    image = KnobImages::makeImage (getWidth(), getHeight());
    if (! image.isValid())
        return;

    // One unit is a sixtieth of the width, for y values too: at width 30, c is 0.5 and the line
    // runs from x 4.25 to 25.75.
    const float w = (float) getWidth(), c = w / 60.0f, mid = w / 2.0f;
    Path line;
    line.startNewSubPath (8.5f * c, p.y0 * c);
    line.lineTo (mid - p.a * c, p.y0 * c);
    line.lineTo (mid - p.b * c, p.y1 * c);
    line.lineTo (mid, p.y2 * c);
    line.lineTo (mid + p.b * c, p.y1 * c);
    line.lineTo (mid + p.a * c, p.y0 * c);
    line.lineTo (w - 8.5f * c, p.y0 * c);

    Graphics g (image);
    g.setColour (Colour (0xfff5f6f7u));
    g.strokePath (line.createPathWithRoundedCorners (p.cornerRadius * c),
                  PathStrokeType (p.thickness * c, PathStrokeType::curved, PathStrokeType::rounded));
}
