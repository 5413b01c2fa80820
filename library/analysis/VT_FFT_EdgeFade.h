#pragma once

#include <JuceHeader.h>

namespace juce
{

/** Fades a view's content into its background at up to four edges: a solid
    margin at the very edge, then a linear gradient to transparent. */
struct VT_FFT_EdgeFade
{
    int fadeBottom = 0, fadeTop = 0, fadeLeft = 24, fadeRight = 24;
    int marginBottom = 0, marginTop = 0, marginLeft = 0, marginRight = 0;
    int width = 0, height = 0;
    bool bottom = false, top = false, left = true, right = true;

    void setSize (int w, int h) noexcept
    {
        width = w;
        height = h;
    }

    /** Sides in the order left, top, right, bottom; each only when enabled. */
    void paint (Graphics& g, Colour c) const;
};

} // namespace juce
