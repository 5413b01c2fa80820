#pragma once

#include <JuceHeader.h>

namespace juce
{

/** The level and frequency grid behind or over the older analyser, in three
    layers: 0 the level labels, 1 the lines, 2 lines and labels together. The
    frequency axis is the analyser's: log, 20 Hz to 20 kHz across the width. */
class VT_FFT_AnalyserGrid
{
public:
    VT_FFT_AnalyserGrid();
    virtual ~VT_FFT_AnalyserGrid() = default;

    /** The level range shown; a step of 5, 10 or 20 dB follows from it. An
        empty or non-finite range is ignored. */
    virtual void setRange (const float& minimum, const float& maximum);
    virtual void setSize (int width, int height);
    virtual void paint (Graphics& g, int layer);

    /** dB between level lines for a range. */
    static int stepForRange (float range) noexcept;

    /** Level lines drawn at most per paint: a range far beyond any view's height
        draws its lowest lines and returns. */
    static constexpr int maxLevelLines = 1000;

    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }
    float getRange() const noexcept { return range; }
    int getStep() const noexcept { return step; }

    Colour lineColour { 0x30ffffff }, labelColour { 0x90ffffff };

private:
    void paintLines (Graphics& g);
    void paintLabels (Graphics& g);
    template <typename Callback>
    void forEachLevel (Callback&&) const;
    float yOf (float db) const noexcept;

    float minimum = -90.0f, maximum = 6.0f, range = 96.0f;
    int step = 10;
    int width = 0, height = 0;
};

} // namespace juce
