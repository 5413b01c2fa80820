#pragma once

#include <JuceHeader.h>

#include <array>
#include <vector>

/** The analyser's picture kept between frames: a layer behind the curves, up to
    two filled curves (each optionally outlined) and a layer over them, composed
    into one opaque image.

    A frame recomposes only the pixels of the columns whose curve moved, from
    the old line's rows to the new one's (each curve's apart from the other's,
    so the rows between two curves stay as they were), and reports the changed
    area as one rectangle per strip of columns: a frame costs about the area that changed,
    and a repaint of those rectangles is a copy of part of the image.

    A curve is a line with one point per pixel edge: column c runs from edge c
    to edge c + 1 and is filled below the line (y grows downwards). A curve
    that ends before the right edge stops its fill there and drops its outline
    to the bottom, as a closed path traced along it would. The coverage at the
    line is the exact area under each column's segment and the outline a band
    of its thickness about the line, so edge pixels may differ from a path
    fill by a few levels; every pixel fully inside or outside a curve gets the
    same blend as a path fill. One thread at a time: the message thread, or the
    thread it hands an update to (SpectrumCompositeThread).
*/
class SpectrumComposite
{
public:
    static constexpr int maxCurves = 2;
    static constexpr int stripWidth = 32;

    struct Style
    {
        juce::Colour fill;
        juce::Colour outline;
        float outlineThickness = 0.0f; // 0: not outlined
    };

    /** Where a curve should be: edges.size() - 1 columns, the rest of the
        width undrawn; no edges: no curve. */
    struct Curve
    {
        std::vector<float> edges;
        bool dropsAtEnd = true; // false: the line goes on past the view
        bool isEmpty() const noexcept { return edges.size() < 2; }
    };

    /** Both layers the same size; the front one premultiplied and transparent
        where it covers nothing. Every pixel is recomposed at the next update. */
    void setLayers (juce::Image back, juce::Image front);
    void setStyle (int curve, Style);
    /** The curve the next update draws; fill its edges in place. */
    Curve& nextCurve (int curve) { return next[(size_t) curve]; }

    /** Brings the picture to the next curves; adds the changed area to changed,
        left to right, neighbouring strips joined while that adds few pixels. */
    void update (juce::RectangleList<int>& changed);

    const juce::Image& getImage() const noexcept { return picture; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    bool hasLayers() const noexcept { return picture.isValid(); }

    /** The share of a pixel row [row, row + 1] below a line from ya to yb across one column. */
    static float coverageBelow (float ya, float yb, int row) noexcept;

private:
    /** One column of one curve as drawn: its segment and the part of an
        outline's drop that crosses it. */
    struct Column
    {
        float ya = 0, yb = 0, halfLine = 0, halfBand = 0;
        float dropTop = 0, dropWidth = 0;
        bool present = false;

        bool operator== (const Column& o) const noexcept;
        juce::Range<int> rows (int height) const noexcept;
    };

    Column columnOf (int curve, int column) const noexcept;
    void addMerged (juce::Rectangle<int> strip);
    void composeColumn (juce::Image::BitmapData& backPixels, juce::Image::BitmapData& frontPixels,
                        juce::Image::BitmapData& picturePixels, int x, juce::Range<int> rows,
                        const Column* lines) const noexcept;

    int width = 0, height = 0;
    juce::Image back, front, picture;
    std::array<Style, maxCurves> styles;
    std::array<juce::PixelARGB, maxCurves> fills, outlines; // the styles' colours, premultiplied
    std::array<Curve, maxCurves> next;
    std::array<std::vector<Column>, maxCurves> shown;
    std::vector<juce::Rectangle<int>> areas;
    bool recomposeAll = false;
};
