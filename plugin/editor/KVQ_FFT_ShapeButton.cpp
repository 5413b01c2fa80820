/*
 * Renders the icon on each resize, if a shape function is set, and paints the kept image at half
 * scale, dimmed while off.
 */
#include "plugin/editor/KVQ_FFT_ShapeButton.h"

using namespace juce;

void KVQ_FFT_ShapeButton::resized()
{
    KVQ_FFT_Button::resized();
    if (shapeFunction != nullptr)
        render (shapeFunction, shapeImage);
}

void KVQ_FFT_ShapeButton::paintButton (Graphics& g, bool, bool)
{
    if (! shapeImage.isValid())
        return;

    g.setOpacity (getToggleState() ? 1.0f : 0.4f);
    g.drawImageTransformed (shapeImage, AffineTransform::scale (0.5f));
}
