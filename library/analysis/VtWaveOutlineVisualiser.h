#pragma once

#include "library/analysis/VtWaveformVisualiser.h"
#include "library/analysis/VtWaveOutlineProcessor.h"

namespace juce
{

/** The outline flavour of the scrolling waveform: levels in decibels between
    bottomDb and topDb, the two envelopes filled from the bottom, and the third
    value of each column drawn over them as a line. */
class VtWaveOutlineVisualiser : public VtWaveformVisualiser
{
public:
    explicit VtWaveOutlineVisualiser (VtWaveOutlineProcessor& processor);
    ~VtWaveOutlineVisualiser() override;

    void drawFrame (Graphics&) override;
    void updateTransform() override;
    void clearHistory() override;
    void buildPaths (double columnOffset, int slot) override;

    void setRange (float bottomDecibels, float topDecibels);
    void setLineColour (Colour c) { colourD = c; }

    /** The level a value plots at: 20 log10, floored at -90 dB. */
    static float decibelsOf (float value) noexcept;

protected:
    void appendColumn (const std::vector<float>& values) override;
    void resizeHistories (int newColumns) override;

private:
    std::atomic<float> bottomDb { -60.0f }, topDb { 0.0f };
    float layoutBottomDb = -60.0f, layoutTopDb = 0.0f;
    ColumnRing historyC;
    std::array<Path, numSlots> linePaths;
    Colour colourD { 0xffffffff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtWaveOutlineVisualiser)
};

} // namespace juce
