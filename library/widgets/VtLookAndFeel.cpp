/*
 * Picks a typeface from a font's bold and italic flags and leaves the choice to LookAndFeel_V4
 * when that slot is null.
 */
#include "library/widgets/VtLookAndFeel.h"

#include "library/widgets/VtToolkitArt.h"

namespace juce
{

// The italic slots copy the upright ones, which works because those members are declared, and so
// initialised, first.
VtLookAndFeel::VtLookAndFeel()
    : regularTypeface (VtToolkitArt::regularFont().getTypefacePtr()),
      boldTypeface (VtToolkitArt::boldFont().getTypefacePtr()),
      italicTypeface (regularTypeface),
      boldItalicTypeface (boldTypeface)
{
}

VtLookAndFeel::~VtLookAndFeel()
{
    // Released before the cache is cleared, so these members no longer hold the faces.
    regularTypeface = nullptr;
    boldTypeface = nullptr;
    italicTypeface = nullptr;
    boldItalicTypeface = nullptr;

    // No cached font may keep a face of this look alive after it.
    Typeface::clearTypefaceCache();
}

Typeface::Ptr VtLookAndFeel::getTypefaceForFont (const Font& font)
{
    const auto& face = font.isBold() ? (font.isItalic() ? boldItalicTypeface : boldTypeface)
                                     : (font.isItalic() ? italicTypeface : regularTypeface);

    if (face != nullptr)
        return face;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

} // namespace juce
