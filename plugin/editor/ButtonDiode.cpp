/*
 * Draws the ready image unscaled at the origin, skipping empty clips.
 */
#include "plugin/editor/ButtonDiode.h"

using namespace juce;

void ButtonDiode::paint (Graphics& g)
{
    if (image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (image, 0, 0);
}
