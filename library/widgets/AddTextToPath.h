#pragma once

#include <JuceHeader.h>

namespace juce
{

/** Lays a text out on one line in a box (JUCE's fitted-text rules: squeezed down
    to minimumHorizontalScale, 0 meaning 0.7, then shortened) and appends its glyph
    outlines to the path. Meant for cached layers that are filled, shadowed or
    transformed like any shape, not for per-frame drawing. */
void addTextToPath (Path& path, const Font& font, const String& text,
                    float x, float y, float width, float height,
                    Justification justification, float minimumHorizontalScale = 0.0f,
                    bool clearPathFirst = false);

/** The same in a rectangle; never clears the path. */
void addTextToPath (Path& path, const Font& font, const String& text, Rectangle<float> area,
                    Justification justification, float minimumHorizontalScale = 0.0f);

} // namespace juce
