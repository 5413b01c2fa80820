#pragma once

#include <JuceHeader.h>

#include <array>
#include <optional>

// Read-only data compiled into the plug-in: typefaces, the factory preset tree,
// vector artwork and the HI CUT detent table. Nothing here is read from disk.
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
    regular, // the sans-serif family's regular face
    bold,    // its bold face
    script,  // the script face of the limited-edition badge
    menuText // the face of the menu bar's text buttons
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
    logo,           // the maker's logo
    unitConnection, // USB symbol of the unit button
    settingsGear,   // menu bar icon kind 0
    analyserBars,   // menu bar icon kind 1
    audition,       // menu bar icon kind 2
    previousArrow,  // menu bar icon kind 3
    nextArrow,      // menu bar icon kind 4
    undoArrow       // main menu; redo draws it mirrored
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
}
