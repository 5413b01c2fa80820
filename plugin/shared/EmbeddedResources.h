#pragma once

#include <JuceHeader.h>

#include <array>
#include <cstdint>
#include <optional>

// Read-only data compiled into the plug-in: typefaces, the factory preset tree,
// vector artwork and a few lookup tables. Nothing here is read from disk.
namespace EmbeddedResources
{
    // A resource's bytes; readers always pass both pointer and length on.
    struct Data
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    //==============================================================================
    enum class Face
    {
        regular,   // the sans-serif family's regular face
        bold,      // its bold face
        script,    // the script face of the limited-edition badge
        menuText   // the face of the menu bar's text buttons
    };

    Data faceData (Face);

    // A new typeface made from the embedded face on every call.
    juce::Typeface::Ptr createTypeface (Face);

    //==============================================================================
    // The factory preset tree, in JUCE's binary ValueTree format, followed by zero
    // padding up to the stored length. Reading stops at the end of the root.
    Data factoryPresets();

    //==============================================================================
    // Vector artwork in JUCE's binary path-stream format, filled non-zero.
    enum class Outline
    {
        logo,            // the maker's logo
        unitConnection,  // USB symbol of the unit button
        settingsGear,    // menu bar icon kind 0
        analyserBars,    // menu bar icon kind 1
        audition,        // menu bar icon kind 2
        previousArrow,   // menu bar icon kind 3
        nextArrow,       // menu bar icon kind 4
        undoArrow        // main menu; redo draws it mirrored
    };

    Data outlineData (Outline);
    juce::Path loadOutline (Outline);

    // The menu bar's icon kinds 0 to 4; nothing for any other kind.
    std::optional<Outline> menuBarIcon (int kind) noexcept;

    //==============================================================================
    // Knob positions of the unit's HI CUT control, in index order. The steps are
    // uneven: 0.3 or 0.4 up to 7.7, then 0.2 (0.1 between 8.7 and 8.8).
    inline constexpr std::array<float, 34> hiCutDetents {
        0.0f, 0.3f, 0.7f, 1.1f, 1.4f, 1.8f, 2.2f, 2.5f, 2.9f, 3.3f, 3.7f, 4.0f,
        4.4f, 4.8f, 5.1f, 5.5f, 5.9f, 6.2f, 6.6f, 7.0f, 7.4f, 7.7f, 7.9f, 8.1f,
        8.3f, 8.5f, 8.7f, 8.8f, 9.0f, 9.2f, 9.4f, 9.6f, 9.8f, 10.0f
    };

    // The index of the HI CUT detent nearest to a knob value: of two equally near
    // detents the higher wins; below 0 (or not a number) gives the first, above 10
    // the last.
    int nearestHiCutDetent (float knob) noexcept;

    //==============================================================================
    // The stack blur's lookup tables, indexed by radius 0..254: a blur sum over
    // (radius + 1)^2 weights is divided by multiplying with stackBlurMultipliers
    // and shifting right by stackBlurShifts. The shift keeps each multiplier in
    // (256, 512]; the multiplier is 2^shift / (radius + 1)^2 rounded up.
    namespace detail
    {
        constexpr std::uint32_t stackBlurShift (int radius)
        {
            const auto weights = (std::uint32_t) ((radius + 1) * (radius + 1));
            std::uint32_t log2 = 0;
            while ((2u << log2) <= weights)
                ++log2;
            return 9 + log2;
        }

        constexpr std::array<std::uint8_t, 255> makeStackBlurShifts()
        {
            std::array<std::uint8_t, 255> table {};
            for (int r = 0; r < 255; ++r)
                table[(size_t) r] = (std::uint8_t) stackBlurShift (r);
            return table;
        }

        constexpr std::array<std::uint16_t, 255> makeStackBlurMultipliers()
        {
            std::array<std::uint16_t, 255> table {};
            for (int r = 0; r < 255; ++r)
            {
                const auto weights = (std::uint32_t) ((r + 1) * (r + 1));
                table[(size_t) r] = (std::uint16_t) (((1u << stackBlurShift (r)) + weights - 1) / weights);
            }
            return table;
        }
    }

    inline constexpr std::array<std::uint16_t, 255> stackBlurMultipliers = detail::makeStackBlurMultipliers();
    inline constexpr std::array<std::uint8_t, 255> stackBlurShifts = detail::makeStackBlurShifts();
}
