#pragma once

#include "library/widgets/MenuColourScheme.h"

namespace juce
{

/** The maker's general look: a menu colour scheme that a menu bar using this
    look takes instead of its defaults, and one typeface per font style.

    The faces start as the shared embedded ones (regular for plain and italic,
    bold for bold and bold italic: the family has no slanted faces), so text
    looks the same on every machine. A face set to nullptr falls back to the
    base's choice, so a font never ends up without a typeface. Only bold and
    italic choose the face: underlining is drawn on top of any face.
*/
class VtLookAndFeel : public LookAndFeel_V4
{
public:
    VtLookAndFeel();
    ~VtLookAndFeel() override;

    Typeface::Ptr getTypefaceForFont (const Font&) override;

    MenuColourScheme menuColours = MenuColourScheme::defaults();
    Typeface::Ptr regularTypeface, boldTypeface, italicTypeface, boldItalicTypeface;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtLookAndFeel)
};

} // namespace juce
