/*
 * Paints two centred words of script lettering, sized from the component's height, in a settable
 * colour.
 */
#include "plugin/editor/KVQ_LimitedEdition.h"
#include "library/widgets/VtFontHeight.h"

#include "plugin/shared/UiLook.h"

using namespace juce;

KVQ_LimitedEdition::KVQ_LimitedEdition() : font (UiFonts::script()) {}

void KVQ_LimitedEdition::paint (Graphics& g)
{
    const float h = (float) getHeight();
    g.setColour (colour);
    g.setFont (withLayoutHeight (font, 0.6f * h));
    g.drawText ("Limited", 0, 0, getWidth(), roundToInt (0.6f * h), Justification::centred, true);
    // Starting at 0.4 of the height, this line's box overlaps the first by a fifth.
    g.drawText ("Edition", 0, roundToInt (0.4f * h), getWidth(), roundToInt (0.6f * h), Justification::centred, true);
}
