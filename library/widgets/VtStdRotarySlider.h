#pragma once

#include "library/widgets/VtFrameTicks.h"
#include "library/widgets/VtSlider.h"

namespace juce
{

/** A round knob with its name above and an editable value box below, bringing
    its own look. Its pointer glides to a new value: each frame it covers a
    tenth of the remaining angle over a wake that brightens towards the value,
    and the frames stop once it is within a thousandth of a radian. A press on
    the knob puts the pointer on the value at once. Message thread only.
*/
class VtStdRotarySlider : public VtSlider
{
public:
    class VtStdRotarySlider_LAF : public LookAndFeel_V4
    {
    public:
        void drawLabel (Graphics&, Label&) override;
        void drawRotarySlider (Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, Slider&) override;
        Label* createSliderTextBox (Slider&) override;
        Slider::SliderLayout getSliderLayout (Slider&) override;
    };

    explicit VtStdRotarySlider (const String& componentName = {});
    ~VtStdRotarySlider() override;

    void mouseDown (const MouseEvent&) override;
    void resized() override;

    float getDisplayedAngle() const noexcept { return displayedAngle; }
    bool isGliding() const noexcept { return vblank != nullptr; }

private:
    float valueAngle();
    /** Moves the displayed angle a tenth of the way to target; returns the step taken (0 once arrived). */
    float glideTowards (float target);

    float displayedAngle = 0.0f;
    std::unique_ptr<VtFrameTicks::Attachment> vblank;
    bool angleSyncPending = true;
    VtStdRotarySlider_LAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtStdRotarySlider)
};

} // namespace juce
