#pragma once

#include "plugin/editor/KVQ_FFT_Slider.h"
#include "plugin/editor/KVQ_FFT_Slider_LAF.h"

/** The round knob of the analyser settings window: drawn by its own
    look-and-feel, it reacts only inside its circle; a press on a big scale
    dot selects that dot's value. */
class KVQ_FFT_RotarySlider : public KVQ_FFT_Slider
{
public:
    KVQ_FFT_RotarySlider();
    ~KVQ_FFT_RotarySlider() override;

    /** Caption, scale texts (at least two, evenly spread over the range),
        range, reset value, fine-drag factor and whether the knob shows a value
        label. Called once, before addToParent. */
    void setup (const juce::String& captionText, const juce::StringArray& scaleTexts,
                const juce::NormalisableRange<double>& range, const float& reset,
                const float& fine, const bool& withValueLabel);

    void setKnobBounds (const int& x, const int& y, const int& width, const int& height) override;
    void setTransformForAll (const juce::AffineTransform&) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;

    KVQ_FFT_Slider_LAF& getKnobLookAndFeel() noexcept { return knobLookAndFeel; }
    int getHoveredDot() const noexcept { return hoveredDot; }

private:
    KVQ_FFT_Slider_LAF knobLookAndFeel;
    int hoveredDot = -1;

    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_RotarySlider)
};
