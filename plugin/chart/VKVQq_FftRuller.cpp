/*
 * Draws the chart's scale as two paths: thin rectangles for the gain and frequency lines, and text
 * outlines for the gain labels. Each builder clears its path first and leaves it empty when there
 * is no drawable area. Both place gains through chartGainToY, so a label stays centred on its
 * line.
 */
#include "plugin/chart/VKVQq_FftRuller.h"
#include "library/widgets/VtFontHeight.h"
#include "library/widgets/AddTextToPath.h"

VKVQq_FftRuller::VKVQq_FftRuller()
{
    setLabelColour (juce::Colour (0xff575757u));
    setCursorTextColour (juce::Colour (0xffa0a0a0u));
    setGridColour (juce::Colour (0xff575757u));
    setExtraColour (juce::Colour (0xffbddaffu));
}

float VKVQq_FftRuller::chartGainToY (float gainDb) const noexcept
{
    // Y grows downwards: at a height of 400, +20 dB gives 0, 0 dB gives 200 and -20 dB gives 400.
    return height - height * (gainDb - chartMinDb) / (chartMaxDb - chartMinDb);
}

void VKVQq_FftRuller::buildGrid (juce::Path& path)
{
    path.clear();

    if (! hasDrawableArea())
        return;

    // Shifting by half the thickness centres each line on its value.
    const auto half = lineThickness * 0.5f;

    for (auto g : chartGains)
        path.addRectangle (0.0f, chartGainToY ((float) g) - half, width, lineThickness);

    forEachFrequencyLine ([&] (float f, int) {
        path.addRectangle (frequencyToX (f) - half, 0.0f, lineThickness, height);
    });
}

void VKVQq_FftRuller::buildExtraLayer (juce::Path& path)
{
    path.clear();

    if (! hasDrawableArea())
        return;

    // Right of the analyser's level labels, a little larger than them.
    const auto& level = levelLabelArea;
    const auto x = (float) juce::roundToInt (level.x + level.w);
    const auto w = (float) juce::roundToInt (1.2f * level.w);
    const auto h = (float) juce::roundToInt (1.44f * level.h);
    const auto font = juce::withLayoutHeight (labelFont, 1.2f * labelFont.getHeight());

    for (auto g : chartGains)
        juce::addTextToPath (path, font, juce::String (g), x, chartGainToY ((float) g) - h * 0.5f, w, h,
                             juce::Justification::centredRight, 0.0f, false);
}
