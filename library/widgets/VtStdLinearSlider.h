#pragma once

#include "library/widgets/VtSlider.h"

namespace juce
{

/** A flat bar slider with its value written beside it (left of a horizontal
    bar, under a vertical one), bringing its own look.

    The look keeps its track, outline, bar and text as paths: the track and
    outline are rebuilt when the slider is resized, the bar and the text only
    when the value has changed since they were last drawn. Message thread only.
*/
class VtStdLinearSlider : public VtSlider
{
public:
    class VtStdLinearSlider_LAF : public LookAndFeel_V4
    {
    public:
        explicit VtStdLinearSlider_LAF (Slider& owner);

        /** Rebuilds the track and outline for the slider area and drops the cached bar and text. */
        void rebuild (Rectangle<int> sliderArea);

        void drawLabel (Graphics&, Label&) override;
        void drawLinearSlider (Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                               float maxSliderPos, Slider::SliderStyle, Slider&) override;
        Label* createSliderTextBox (Slider&) override;
        Slider::SliderLayout getSliderLayout (Slider&) override;

        Colour barColour { 0xff98cfc9u }, trackColour { 0xff2a2c31u }, outlineColour { 0xff51565fu }, textColour { 0xffe8e8e8u };
        static constexpr float outlineThickness = 1.0f;

        const Path& getValueBar() const noexcept { return valueBar; }
        const Path& getValueText() const noexcept { return valueText; }

    private:
        Slider& owner;
        bool horizontal = true;
        float outerThickness = 0.0f, innerThickness = 0.0f;
        Rectangle<float> area;
        double lastBarValue = std::numeric_limits<double>::quiet_NaN();
        String lastText;
        Rectangle<int> lastTextBox;
        Path track, outline, valueBar, valueText;
    };

    explicit VtStdLinearSlider (const String& componentName = {}, SliderStyle style = LinearHorizontal);
    ~VtStdLinearSlider() override;

    void resized() override;

    VtStdLinearSlider_LAF& getStdLookAndFeel() noexcept { return lookAndFeel; }

private:
    VtStdLinearSlider_LAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtStdLinearSlider)
};

} // namespace juce
