#pragma once

#include "plugin/editor/KVQq_LAF.h"

#include <array>
#include <functional>

/** The look of the digital filter knobs: the product's cap layers at the
    filter knob's geometry (no base plate, no LED), a value arc that dims while
    the knob's filter is off, and one grip shared by both knobs. */
class KVQq_FilterSlider_LAF : public KVQq_LAF
{
public:
    enum CacheId : juce::int64
    {
        capShadowId = 9,
        capRingId = 10,
        capFaceId = 11,
        capSheenId = 12
    };
    static constexpr juce::int64 limitedEditionOffset = 253; // 262..265

    KVQq_FilterSlider_LAF();

    void setKnobSize (const int& knobWidth) override;
    void setLimitedEdition (bool limitedEdition) override;
    void renderBaseImages() override;
    void renderCapSheenImage() override;
    void renderCapShadowImage() override;
    void renderCapImages() override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    bool isLimitedEdition() const noexcept { return limited; }
    float getArcRadius() const noexcept { return arcRadius; }
    const juce::Image& getCapLayer (int i) const { return layers[(size_t) i]; }

private:
    enum Layer
    {
        shadowLayer,
        ringLayer,
        faceLayer,
        sheenLayer,
        numLayers
    };
    juce::int64 idFor (Layer) const noexcept;
    void takeOrRender (Layer, int size, const std::function<juce::Image()>& render);

    juce::Path arcPath;
    float arcRadius = 1.0f;
    float arcThickness = 8.0f;
    juce::Font regularFont;
    int width = 0;
    bool limited = false;
    KnobImages::KnobGeometry geometry { 0 };
    std::array<juce::Image, numLayers> layers;
    KnobImages::Grain grain;
};
