#pragma once

#include <JuceHeader.h>
#include <array>

namespace juce
{

/** The colours every menu-bar button takes its content colours from. */
struct MenuColourScheme
{
    enum Entry
    {
        backgroundTop,
        backgroundBottom,
        unused,
        toggledContent,
        normalContent,
        disabledContent,
        accent,
        numEntries
    };

    std::array<Colour, numEntries> colours;

    Colour operator[] (Entry e) const noexcept { return colours[(size_t) e]; }

    /** The bar's plain scheme: red toggles, blue accent, flat dark background. */
    static MenuColourScheme defaults()
    {
        return { { Colour (0xff252629u), Colour (0xff252629u), Colour(), Colour (0xffd63232u),
                   Colour (0xffb3b6bdu), Colour (0xff51565fu), Colour (0xff0092ffu) } };
    }
};

} // namespace juce
