#include "library/widgets/AddTextToPath.h"

namespace juce
{

void addTextToPath (Path& path, const Font& font, const String& text,
                    float x, float y, float width, float height,
                    Justification justification, float minimumHorizontalScale, bool clearPathFirst)
{
    // The arrangement reserves room for 128 glyphs itself, more than a label needs.
    GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, x, y, width, height, justification, 1, minimumHorizontalScale);

    if (clearPathFirst)
        path.clear();

    // Whitespace glyphs add no outline.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        glyphs.getGlyph (i).createPath (path);
}

void addTextToPath (Path& path, const Font& font, const String& text, Rectangle<float> area,
                    Justification justification, float minimumHorizontalScale)
{
    addTextToPath (path, font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                   justification, minimumHorizontalScale, false);
}

} // namespace juce
