#pragma once

#include "library/widgets/VtFftRuller.h"

/** The analyser's scale as the EQ chart shows it: grey grid and labels, the
    frequency lines of the analyser plus the gain lines of the chart (+15 .. -15 dB
    on the chart's fixed -20 .. +20 dB scale, whatever the analyser's level range),
    and those gains labelled in the extra layer, in the chart's blue, just right of
    the analyser's level labels. */
class VKVQq_FftRuller : public juce::VtFftRuller
{
public:
    VKVQq_FftRuller();

    void buildGrid (juce::Path&) override;
    void buildExtraLayer (juce::Path&) override;

    static constexpr float chartMinDb = -20.0f, chartMaxDb = 20.0f;
    /** The labelled gains, top to bottom. */
    static constexpr int chartGains[] { 15, 10, 5, 0, -5, -10, -15 };

    float getLabelFontHeight() const noexcept { return labelFont.getHeight(); }
    float getCursorFontHeight() const noexcept { return cursorFont.getHeight(); }
    float getLineThickness() const noexcept { return lineThickness; }
    juce::Range<float> getLevelRange() const noexcept { return { minLevel, maxLevel }; }
    juce::Range<float> getFrequencyRange() const noexcept { return { minFrequency, maxFrequency }; }
    bool isCursorVisible() const noexcept { return cursorVisible; }
    juce::Point<float> getCursorPosition() const noexcept { return { cursorX, cursorY }; }

    /** The pixel row of a gain on the chart's scale. */
    float chartGainToY (float gainDb) const noexcept;
};
