#include "library/widgets/VtLookAndFeel.h"

#include "plugin/shared/UiLook.h"

namespace juce
{

VtLookAndFeel::VtLookAndFeel()
    : regularTypeface (UiFonts::regular().getTypefacePtr()),
      boldTypeface (UiFonts::bold().getTypefacePtr()),
      italicTypeface (regularTypeface),
      boldItalicTypeface (boldTypeface)
{
}

VtLookAndFeel::~VtLookAndFeel()
{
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
