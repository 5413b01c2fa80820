#pragma once

#include <JuceHeader.h>

namespace juce
{

/** A font at a height worked out from a layout. A component laid out at zero
    size, or before it has a size, would ask for a height of 0 or less, which
    Font does not accept; the height is kept inside what it does. */
inline Font withLayoutHeight (const Font& font, float height)
{
    return font.withHeight (jlimit (0.1f, 10000.0f, height));
}

} // namespace juce
