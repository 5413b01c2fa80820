#pragma once

#include <JuceHeader.h>
#include <functional>
#include <sstream>
#include <string>

// Reading rendered pictures back in tests.
namespace ImageProbe
{
inline juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

inline juce::Image paint (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

/** The first pixel that differs, or an empty string when the images match. */
inline std::string firstDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes " + a.getBounds().toString().toStdString() + " and " + b.getBounds().toString().toStdString();

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (argb (a, x, y) != argb (b, x, y))
            {
                std::ostringstream os;
                os << "pixel (" << x << ", " << y << "): 0x" << std::hex << argb (a, x, y) << " vs 0x" << argb (b, x, y);
                return os.str();
            }
    return {};
}

/** The mean position of the pixels that pass the test; (-1, -1) for none. */
inline juce::Point<float> centroid (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return n == 0 ? juce::Point<float> (-1.0f, -1.0f) : juce::Point<float> ((float) (sx / n), (float) (sy / n));
}

/** The pale middle of a red lamp (0xffe0c096 and its neighbours), told
    apart from grey metal, white metal and red light over either, all of
    which have about as much green as blue. */
inline bool isPaleLampLight (juce::Colour c)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    return r > 200 && g > 120 && g - b > 20 && r - g > 15;
}

/** Channel-wise distance between two colours. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       juce::jmax (std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())));
}
}
