#pragma once

#include <JuceHeader.h>
#include <vector>

class KVQ_FFT_RotarySlider;

/** Draws an analyser settings knob from four images rendered when the knob is
    placed (scale dots, shadow, cap, cap shading) and one pointer path, so a
    repaint only composites. The big scale dots are kept as paths: they are
    also the knob's press targets. Sizes are for a knob of knobSize pixels;
    the defaults are those of a 75 px knob. */
class KVQ_FFT_Slider_LAF : public juce::LookAndFeel_V4
{
public:
    KVQ_FFT_Slider_LAF() = default;

    /** Takes the knob's side (the smaller of width and height) and renders
        all four images. A side below 3 px leaves no cap and no images. */
    void setKnobSize (const int& width, const int& height, KVQ_FFT_RotarySlider& knob);

    void renderShadingImage();
    void renderCapImage();
    void renderScaleImage (KVQ_FFT_RotarySlider& knob);
    void renderShadowImage();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    float sizeFactor = 1.0f;
    int knobSize = 75;
    float knobRadius = 37.5f;
    float capDiameter = 55.0f;
    float capRadius = 27.5f;
    float ringWidth = 10.0f;
    float lineWidth = 2.0f;
    std::vector<juce::Path> dotPaths;
    juce::Image scaleImage, shadowImage, shadingImage, capImage;
    juce::Path pointerPath;

private:
    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_Slider_LAF)
};
