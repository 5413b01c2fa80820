/*
 * Keeps the icon path already scaled and placed in the button, so each change of height, size or
 * shape transforms the stored path itself. Only the pressed look is applied at paint time and
 * leaves the path as it was.
 */
#include "library/widgets/MenuBarShapeButton.h"

namespace juce
{

void MenuBarShapeButton::fitShape (float inset, float height)
{
    // Keeps proportions: in a button 60 wide and 30 high, height 20 gives inset 5 and a box of 50
    // by 20.
    shape.applyTransform (shape.getTransformToScaleToFit ({ inset, inset, (float) getWidth() - 2.0f * inset, height },
                                                          true, Justification::centred));
}

void MenuBarShapeButton::setShape (const Path& newShape)
{
    const bool hadShape = ! shape.isEmpty();
    // Taken before the assignment below, which loses the old size.
    const auto oldHeight = shape.getBounds().getHeight();

    shape = newShape;

    if (hadShape && ! shape.isEmpty())
    {
        fitShape (((float) getHeight() - oldHeight) * 0.5f, oldHeight);
        repaint();
    }
}

void MenuBarShapeButton::setNormalColour (Colour c)
{
    normalColour = c;
    repaint();
}

void MenuBarShapeButton::setContentHeight (float height)
{
    if (! shape.isEmpty())
        fitShape (((float) getHeight() - height) * 0.5f, height);

    repaint();
}

int MenuBarShapeButton::getWidthForHeight (float height)
{
    const auto b = shape.getBounds();
    if (shape.isEmpty() || b.getHeight() <= 0.0f)
        return 0;

    // Scales by the height ratio and truncates: a 24 by 16 shape at height 20 needs 30.
    return (int) (b.getWidth() * height / b.getHeight());
}

void MenuBarShapeButton::resized()
{
    if (! shape.isEmpty())
    {
        const auto b = shape.getBounds();
        // Moves the shape without scaling it, so the content height survives a resize.
        shape.applyTransform (AffineTransform::translation (((float) getWidth() - b.getWidth()) * 0.5f - b.getX(),
                                                            ((float) getHeight() - b.getHeight()) * 0.5f - b.getY()));
    }

    repaint();
}

void MenuBarShapeButton::paintButton (Graphics& g, bool, bool down)
{
    if (shape.isEmpty())
        return;

    auto area = shape.getBounds();

    if (down)
    {
        // Taken off each side, and capped at half so the area cannot turn negative.
        const auto dx = jmin (pressShrink * area.getWidth(), area.getWidth() * 0.5f);
        const auto dy = jmin (pressShrink * area.getHeight(), area.getHeight() * 0.5f);
        area = area.reduced (dx, dy);
    }

    g.setColour (getContentColour());
    g.fillPath (shape, shape.getTransformToScaleToFit (area, true, Justification::centred));
}

} // namespace juce
