#pragma once

#include <JuceHeader.h>

#include <mutex>

// Colours and fonts shared by the editor's views.
//
// The colours are functions rather than global juce::Colour objects: Colour has
// no constexpr constructor, so a global copy read from another source file
// during static initialisation could still be zero.
namespace UiPalette
{
// The dark violet of the analyser, the handles' bodies and the label boxes' ink.
inline juce::Colour ink() noexcept { return juce::Colour (0xff181419u); }
inline juce::Colour analyserBackground() noexcept { return ink(); }
inline juce::Colour lightGrey() noexcept { return juce::Colour (0xffe8e8e8u); }
// Captions and texts of the settings windows and the analyser's controls.
inline juce::Colour captionGrey() noexcept { return juce::Colour (0xffb3b6bdu); }
inline juce::Colour darkGrey() noexcept { return juce::Colour (0xff404040u).withMultipliedBrightness (0.8f); }  // 0xff333333
inline juce::Colour whiteGlaze() noexcept { return juce::Colours::white.withAlpha (0.125f); }                   // 0x20ffffff
inline juce::Colour faintWhiteGlaze() noexcept { return juce::Colours::white.withAlpha (0.086f); }              // 0x16ffffff
inline juce::Colour nearBlack() noexcept { return juce::Colour (0xff404040u).withMultipliedBrightness (0.4f); } // 0xff1a1a1a
inline juce::Colour red() noexcept { return juce::Colours::red; }
// Not pure red: the low-pass curve is told apart from plain red by its blue of 5.
inline juce::Colour filterRed() noexcept { return juce::Colour (0xffff0005u); }
}

// The colours of the EQ bands in the chart and on the controls.
namespace BandColours
{
inline juce::Colour loBoost() noexcept { return juce::Colour (0xffffca3au); }
inline juce::Colour loCut() noexcept { return juce::Colour (0xff8ac926u); }
inline juce::Colour hiBoost() noexcept { return juce::Colour (0xff1982c4u); }
inline juce::Colour hiCut() noexcept { return juce::Colour (0xff6a4c93u); }
inline juce::Colour hpf() noexcept { return UiPalette::filterRed(); }
inline juce::Colour lpf() noexcept { return UiPalette::filterRed(); }
}

// The shared fonts, all from the embedded sans-serif family at JUCE's
// default height of 14. All four are made together on the first use of any (on
// whichever thread comes first; another waits for them) and then kept for the
// life of the process: loading the plug-in makes no typeface at all. Take a
// copy to change its height.
namespace UiFonts
{
const juce::Font& bold(); // extra kerning factor 0.06
const juce::Font& regular();
const juce::Font& script(); // the badge lettering; extra kerning factor 0.06
// The menu bar's text face (Lato Bold): one typeface per process, since
// every typeface made copies the whole font file.
const juce::Font& menuText();

/** While one exists, any other thread asking for a font waits. JUCE's
    typefaces load glyphs without a lock, so text may be drawn off the message
    thread only by the holder of one, and only while the fonts are unshared:
    no thread has had them outside an ExclusiveUse, so none can hold a copy. */
class ExclusiveUse
{
public:
    ExclusiveUse();
    ~ExclusiveUse();
    /** True if no thread has had the fonts outside an ExclusiveUse yet. */
    bool fontsUnshared() const noexcept { return unshared; }

private:
    std::unique_lock<std::recursive_mutex> hold;
    bool unshared = false;
};
}
