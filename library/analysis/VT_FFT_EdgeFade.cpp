#include "library/analysis/VT_FFT_EdgeFade.h"

namespace juce
{

void VT_FFT_EdgeFade::paint (Graphics& g, Colour c) const
{
    const auto clear = c.withAlpha (0.0f);

    // One side: the solid margin, then the gradient from the colour where the
    // margin ends to transparent where the fade ends.
    auto side = [&] (Rectangle<int> margin, Rectangle<int> fade, Point<float> solid, Point<float> transparent, int m)
    {
        if (m > 0)
        {
            g.setColour (c);
            g.fillRect (margin);
        }

        g.setGradientFill (ColourGradient (c, solid, clear, transparent, false));
        g.fillRect (fade);
    };

    const auto w = (float) width, h = (float) height;

    if (left)
        side ({ 0, 0, marginLeft, height }, { marginLeft, 0, fadeLeft, height },
              { (float) marginLeft, 0.0f }, { (float) (marginLeft + fadeLeft), 0.0f }, marginLeft);
    if (top)
        side ({ 0, 0, width, marginTop }, { 0, marginTop, width, fadeTop },
              { 0.0f, (float) marginTop }, { 0.0f, (float) (marginTop + fadeTop) }, marginTop);
    if (right)
        side ({ width - marginRight, 0, marginRight, height }, { width - marginRight - fadeRight, 0, fadeRight, height },
              { w - (float) marginRight, 0.0f }, { w - (float) (marginRight + fadeRight), 0.0f }, marginRight);
    if (bottom)
        side ({ 0, height - marginBottom, width, marginBottom }, { 0, height - marginBottom - fadeBottom, width, fadeBottom },
              { 0.0f, h - (float) marginBottom }, { 0.0f, h - (float) (marginBottom + fadeBottom) }, marginBottom);
}

} // namespace juce
