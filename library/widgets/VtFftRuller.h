#pragma once

#include <JuceHeader.h>

#include <atomic>

namespace juce
{

/** The spectrum analyser's scale: level and frequency grid lines, their labels,
    an extra layer for subclasses and a cursor read-out of the level and frequency
    under the mouse, each on a soft backdrop.

    Every layer is a cached path, rebuilt only at the next paint after a setter
    that it depends on has marked it; painting a clean layer is one path fill.
    Coordinates are local to the analyser area: x 0 .. width, y 0 (top) .. height.
    Ranges that cannot be drawn (non-finite, max not above min, a frequency floor
    at or below 0, an area without size) build empty layers, and every walk over
    lines is capped, so no setting can hang a paint. Message thread only.
*/
class VtFftRuller
{
public:
    VtFftRuller();
    virtual ~VtFftRuller();

    /** Stores the size (x and y are not used) and marks every layer. */
    virtual void setBounds (const int& x, const int& y, const int& width, const int& height);
    virtual void paintExtraLayer (Graphics&);
    virtual void paintCursorReadout (Graphics&);
    virtual void buildLabels (Path&);
    virtual void buildGrid (Path&);
    virtual void buildCursorReadout (Path&);
    virtual void buildExtraLayer (Path&);

    void paintGrid (Graphics&);
    void paintLabels (Graphics&);

    //==============================================================================
    void setLevelRange (const float& min, const float& max);
    void setFrequencyRange (const float& min, const float& max);
    void setLineThickness (float thickness);
    void setLabelFont (const Font&);
    /** Also renders the two read-out backdrops in the given colour. */
    void setCursorFont (const Font&, Colour backdrop);
    void setCursorVisible (bool shouldBeVisible) { cursorVisible = shouldBeVisible; }
    void setCursorPosition (float x, float y);

    void setLabelColour (const Colour& c) { labelColour = c; }
    void setCursorTextColour (const Colour& c) { cursorTextColour = c; }
    void setGridColour (const Colour& c) { gridColour = c; }
    void setExtraColour (const Colour& c) { extraColour = c; }
    /** The analyser's background colour, for the owner to paint. */
    void setBackgroundColour();
    Colour getBackgroundColour() const noexcept { return backgroundColour; }

    float xToFrequency (float x) const noexcept;
    float yToLevel (float y) const noexcept;

    //==============================================================================
    const Path& getGridPath() const noexcept { return gridPath; }
    const Path& getLabelsPath() const noexcept { return labelsPath; }
    const Path& getExtraPath() const noexcept { return extraPath; }
    const Path& getCursorPath() const noexcept { return cursorPath; }
    const Image& getFrequencyBoxImage() const noexcept { return frequencyBoxImage; }
    const Image& getLevelBoxImage() const noexcept { return levelBoxImage; }
    bool isCursorDirty() const noexcept { return cursorDirty; }

    /** dB between level lines: 5 under 40 dB of range, 10 under 100, else 20. */
    float getLevelStep() const noexcept;

    /** The text of a label or read-out number; zero is written without a sign. */
    static String formatLevelLabel (float level);
    static String formatFrequencyLabel (float frequency);
    static String formatLevelReadout (float level);
    static String formatFrequencyReadout (float frequency);

protected:
    /** Upper bound of lines in one walk. */
    static constexpr int maxLinesPerWalk = 1000;

    bool hasDrawableArea() const noexcept;
    bool hasDrawableLevels() const noexcept;
    bool hasDrawableFrequencies() const noexcept;
    float levelToY (float level) const noexcept;
    float frequencyToX (float frequency) const noexcept;

    /** Calls fn (level) for every level line: every step below the maximum, above the minimum. */
    template <typename Fn>
    void forEachLevelLine (Fn&& fn) const
    {
        if (! hasDrawableArea() || ! hasDrawableLevels())
            return;

        const auto step = getLevelStep();

        for (int k = 1; k <= maxLinesPerWalk; ++k)
        {
            const auto level = maxLevel - (float) k * step;

            if (! (level > minLevel))
                break;

            fn (level);
        }
    }

    /** Calls fn (frequency, index) for 2 .. 9 times the minimum, then 1 .. 9 times
        each following decade, below the maximum; index 0, 1 and 4 are the 1, 2 and 5
        of a decade. */
    template <typename Fn>
    void forEachFrequencyLine (Fn&& fn) const
    {
        if (! hasDrawableArea() || ! hasDrawableFrequencies() || ! (maxFrequency > 2.0f * minFrequency))
            return;

        auto f = 2.0f * minFrequency, base = minFrequency;
        auto index = 1;

        for (int n = 0; f < maxFrequency && n < maxLinesPerWalk; ++n)
        {
            fn (f, index);
            f += base;

            if (++index == 9)
            {
                base = f;
                index = 0;
            }
        }
    }

    struct Box
    {
        float x = 0, y = 0, w = 0, h = 0;
    };

    Colour backgroundColour { Colours::black };
    Colour labelColour { Colours::white };
    Colour cursorTextColour { Colours::white };
    Colour gridColour { Colours::white };
    Colour extraColour { Colours::white };
    float minLevel = -90.0f, maxLevel = -0.0f;
    float minFrequency = 10.0f, maxFrequency = 30000.0f;
    float width = 1000.0f, height = 200.0f;
    Box levelLabelArea, frequencyLabelArea, levelBoxArea, frequencyBoxArea;
    Font labelFont, cursorFont;
    float lineThickness = 0.25f;
    std::atomic<bool> labelsDirty { false }, gridDirty { false }, extraDirty { false };
    bool cursorDirty = false;
    Path gridPath, labelsPath, extraPath, cursorPath;
    bool cursorVisible = false;
    float cursorY = 0.0f, cursorX = 0.0f;
    Point<float> levelBoxOrigin, frequencyBoxOrigin;
    Image frequencyBoxImage, levelBoxImage;

private:
    /** Labels, grid and extra layer: everything drawn from the ranges and the size. */
    void markScaleLayers() noexcept;

    static void paintLayer (Graphics&, std::atomic<bool>& dirty, Path& layer, Colour colour,
                            VtFftRuller& owner, void (VtFftRuller::*build) (Path&));
    static Image renderBackdrop (float boxWidth, float boxHeight, Colour backdrop);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtFftRuller)
};

} // namespace juce
