/*
 * Drives a slider with made-up mouse events to check its reset and fine-adjustment keys. Which key
 * resets depends on the plug-in format, so the format is set before a slider is built and put back
 * afterwards. The slider keeps a flag while the reset key is down, which key, mouse and wheel
 * events update. As long as it is set, a gesture gives the reset value in place of its own
 * movement.
 */
#include "library/widgets/VtSlider.h"
#include "support/SyntheticMouse.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace SyntheticMouse;
using juce::AudioProcessor;
using juce::ModifierKeys;

namespace
{
// Sets the plug-in format the way the format wrapper does before it builds anything.
struct ScopedWrapperType
{
    // Initialised before the constructor body runs, so it holds the old format when the body
    // overwrites it. The setting is global and would otherwise leak into later tests.
    AudioProcessor::WrapperType previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    explicit ScopedWrapperType (AudioProcessor::WrapperType t) { juce::PluginHostType::jucePlugInClientCurrentWrapperType = t; }
    ~ScopedWrapperType() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }
};

// Reset and start value differ, and neither is a limit of the range from 0 to 10, so clamping
// cannot be mistaken for a reset.
constexpr double resetValue = 2.5;
constexpr double startValue = 7.0;

struct SliderUnderTest
{
    juce::VtSlider slider;

    SliderUnderTest()
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (0.0, 10.0);
        // The value a reset returns to, without JUCE's own Alt-click reset.
        slider.setDoubleClickReturnValue (false, resetValue);
        slider.setValue (startValue, juce::dontSendNotification);
        slider.setBounds (0, 0, 100, 100);
    }

    void click (ModifierKeys keys)
    {
        // Press and release share one point, so no drag takes part and any change of value comes
        // from the reset.
        slider.mouseDown (press (slider, { 50.0f, 50.0f }, keys));
        slider.mouseUp (press (slider, { 50.0f, 50.0f }, keys));
    }
};

struct ModifierCase
{
    const char* label;
    AudioProcessor::WrapperType wrapper;
    ModifierKeys keys;
    bool resets;
};

std::ostream& operator<< (std::ostream& os, const ModifierCase& c) { return os << c.label; }

struct VtSliderModifiers : ::testing::TestWithParam<ModifierCase>
{};
}

TEST_P (VtSliderModifiers, ClickResetsOnlyWithTheFormatsResetKey)
{
    const auto& c = GetParam();
    // Declared before the slider, so the slider is built under this format and destroyed before
    // the old one returns.
    ScopedWrapperType format (c.wrapper);
    SliderUnderTest s;

    const bool aax = c.wrapper == AudioProcessor::wrapperType_AAX;
    EXPECT_EQ (s.slider.getResetModifiers(), aax ? ModifierKeys::altModifier : ModifierKeys::ctrlModifier);
    EXPECT_EQ (s.slider.getFineModifiers(), aax ? ModifierKeys::ctrlModifier : ModifierKeys::shiftModifier);

    s.click (c.keys);
    EXPECT_DOUBLE_EQ (s.slider.getValue(), c.resets ? resetValue : startValue);
    EXPECT_FALSE (s.slider.isResetModifierDown()) << "mouse-up must clear the reset flag";
}

// A further key does not block the reset, as ctrl with shift shows. The labels become test names,
// for which GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Formats, VtSliderModifiers, ::testing::Values (ModifierCase { "vst3_ctrl", AudioProcessor::wrapperType_VST3, ctrl, true }, ModifierCase { "vst3_ctrl_shift", AudioProcessor::wrapperType_VST3, ctrl.withFlags (ModifierKeys::shiftModifier), true }, ModifierCase { "vst3_alt", AudioProcessor::wrapperType_VST3, alt, false }, ModifierCase { "vst3_shift", AudioProcessor::wrapperType_VST3, shift, false }, ModifierCase { "aax_alt", AudioProcessor::wrapperType_AAX, alt, true }, ModifierCase { "aax_ctrl", AudioProcessor::wrapperType_AAX, ctrl, false }, ModifierCase { "standalone_ctrl", AudioProcessor::wrapperType_Standalone, ctrl, true }),
                          [] (const auto& p) { return std::string (p.param.label); });

TEST (VtSlider, DoubleClickDoesNotReset)
{
    SliderUnderTest s;
    s.slider.setDoubleClickReturnValue (true, resetValue); // even with JUCE's double-click reset on
    s.slider.mouseDoubleClick (event (s.slider, { 50.0f, 50.0f }, withButton (none), { 50.0f, 50.0f }, false, 0, 2));
    EXPECT_DOUBLE_EQ (s.slider.getValue(), startValue);
}

TEST (VtSlider, ResetKeyPressedMidDragHoldsTheResetValueUntilMouseUp)
{
    SliderUnderTest s;
    auto& k = s.slider;
    const juce::Point<float> down { 50.0f, 50.0f };

    k.mouseDown (press (k, down));
    k.mouseDrag (dragTo (k, down, { 50.0f, 40.0f }));
    const auto moved = k.getValue();
    // Without this check the test could pass with a slider that ignores drags altogether.
    ASSERT_NE (moved, startValue) << "a plain drag must move the slider";

    // The key arrives without any mouse movement. The drag after it would raise the value by
    // another 20 px, but has to give 2.5.
    k.modifierKeysChanged (withButton (ctrl));
    EXPECT_TRUE (k.isResetModifierDown());
    k.mouseDrag (dragTo (k, down, { 50.0f, 20.0f }, ctrl));
    EXPECT_DOUBLE_EQ (k.getValue(), resetValue);

    k.mouseUp (press (k, { 50.0f, 20.0f }, ctrl));
    EXPECT_FALSE (k.isResetModifierDown());

    // The next gesture starts unaffected.
    k.mouseDown (press (k, down));
    k.mouseDrag (dragTo (k, down, { 50.0f, 30.0f }));
    // Dragging up by 20 px raises the value again. A flag left over from the last gesture would
    // hold it at exactly 2.5.
    EXPECT_GT (k.getValue(), resetValue);
}

TEST (VtSlider, ReleasingTheResetKeyClearsTheFlag)
{
    SliderUnderTest s;
    // Entering with the key already held has to set the flag, since no key change follows to
    // report it.
    s.slider.mouseEnter (at (s.slider, { 50.0f, 50.0f }, ctrl));
    EXPECT_TRUE (s.slider.isResetModifierDown());
    s.slider.modifierKeysChanged (none);
    EXPECT_FALSE (s.slider.isResetModifierDown());
}

TEST (VtSlider, WheelWithTheResetKeyResets)
{
    SliderUnderTest s;
    // A wheel step of 0.2 would normally shift the value from 7. With the key held it has to land
    // on 2.5 exactly.
    s.slider.mouseWheelMove (at (s.slider, { 50.0f, 50.0f }, ctrl, 10), wheel (0.2f));
    EXPECT_TRUE (s.slider.isResetModifierDown());
    EXPECT_DOUBLE_EQ (s.slider.getValue(), resetValue);

    // No mouse-up ends a wheel gesture, so leaving the slider has to clear the flag.
    s.slider.mouseExit (at (s.slider, { 50.0f, 50.0f }));
    EXPECT_FALSE (s.slider.isResetModifierDown());
}
