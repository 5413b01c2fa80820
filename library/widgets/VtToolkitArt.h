#pragma once

#include <JuceHeader.h>

namespace juce
{

/** The faces, outlines and the one colour the toolkit's widgets draw with.

    The toolkit brings no artwork of its own: the product that links it defines
    these functions, the way a plug-in defines createPluginFilter(), so the
    widgets wear the product's faces while nothing in the toolkit names the
    product. Fonts are made once per process on first use, at JUCE's default
    height; take a copy to change the height. Message thread.
*/
namespace VtToolkitArt
{
const Font& regularFont();
const Font& boldFont();
/** The menu bar's text buttons. */
const Font& menuTextFont();

enum class Outline
{
    logo,
    unitConnection,
    previousArrow,
    nextArrow,
    undoArrow
};

/** Filled non-zero. */
Path outline (Outline);

/** Behind the analyser, its ruler and the ruler's value boxes. */
Colour analyserBackground();
}

} // namespace juce
