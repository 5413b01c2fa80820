/*
 * Supplies the widget toolkit with fonts, a colour and outlines by forwarding to UiFonts,
 * UiPalette and EmbeddedResources.
 */
#include "library/widgets/VtToolkitArt.h"

#include "plugin/shared/EmbeddedResources.h"
#include "plugin/shared/UiLook.h"

// The product's faces and outlines for the widget toolkit.
namespace juce::VtToolkitArt
{

const Font& regularFont() { return UiFonts::regular(); }
const Font& boldFont() { return UiFonts::bold(); }
const Font& menuTextFont() { return UiFonts::menuText(); }
Colour analyserBackground() { return UiPalette::analyserBackground(); }

Path outline (Outline o)
{
    using E = EmbeddedResources::Outline;

    // In Outline order.
    static constexpr E embedded[] { E::logo, E::unitConnection, E::previousArrow, E::nextArrow, E::undoArrow };
    // Checks the row count only; the order must be kept by hand.
    static_assert (std::size (embedded) == (size_t) Outline::undoArrow + 1, "one row per toolkit outline");

    // The toolkit's value is the row index: undoArrow is 4, the fifth row.
    return EmbeddedResources::loadOutline (embedded[(size_t) o]);
}

} // namespace juce::VtToolkitArt
