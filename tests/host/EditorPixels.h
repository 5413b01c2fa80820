#pragma once

#include <juce_graphics/juce_graphics.h>

// What a picture of the hosted editor shows.
namespace EditorPixels
{
/** An open value box selects its text: the selection's blue is nowhere else
    around a knob (grey, with red and dark rings, a white box when closed). */
inline int selection (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            count += c.getBlue() > 120 && c.getBlue() > c.getRed() + 40 ? 1 : 0;
        }
    return count;
}

/** A knob's closed value box shows while the pointer is over the knob: a white
    box on the dark panel below it. */
inline int whiteBox (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getBrightness() > 0.85f ? 1 : 0;
    return count;
}
} // namespace EditorPixels
