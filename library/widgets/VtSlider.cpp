/*
 * Mouse handlers record whether the reset key is down before they call Slider, because Slider
 * computes a value and passes it through snapValue, which swaps in the reset value while the flag
 * is set. The flag is cleared on mouse up and exit, and follows the keys when they change.
 */
#include "library/widgets/VtSlider.h"
#include "library/widgets/VtChosenFocus.h"

namespace juce
{

bool VtSlider::isRunningAsAax() noexcept
{
    return PluginHostType::jucePlugInClientCurrentWrapperType == AudioProcessor::wrapperType_AAX;
}

VtSlider::VtSlider (const String& componentName)
    : Vt_ComponentWithHint<Slider> (componentName),
      resetModifiers (isRunningAsAax() ? ModifierKeys::altModifier : ModifierKeys::ctrlModifier),
      fineModifiers (isRunningAsAax() ? ModifierKeys::ctrlModifier : ModifierKeys::shiftModifier)
{
    // The fourth argument lets a held fine key switch the drag into velocity mode.
    setVelocityModeParameters (1.0, 1, 0.0, true, (ModifierKeys::Flags) fineModifiers);
}

VtSlider::~VtSlider() = default;

void VtSlider::noteResetModifier (const ModifierKeys& mods) noexcept
{
    // Latches: a later event without the key leaves the flag set, so it takes followResetModifier
    // or clearResetModifier to drop it.
    if (! resetModifierDown)
        resetModifierDown = mods.testFlags (resetModifiers);
}

void VtSlider::followResetModifier (const ModifierKeys& mods) noexcept
{
    resetModifierDown = mods.testFlags (resetModifiers);
}

void VtSlider::mouseEnter (const MouseEvent& e)
{
    noteResetModifier (e.mods);
    Vt_ComponentWithHint<Slider>::mouseEnter (e);
}

void VtSlider::mouseExit (const MouseEvent& e)
{
    clearResetModifier();
    // Calls Slider directly, so the hover notification has to be sent by hand on the next line.
    Slider::mouseExit (e); // dismisses the popup value display
    notifyMouseOver (false);
}

void VtSlider::mouseDown (const MouseEvent& e)
{
    noteResetModifier (e.mods);
    Slider::mouseDown (e);
}

void VtSlider::mouseDrag (const MouseEvent& e)
{
    noteResetModifier (e.mods);
    Slider::mouseDrag (e);
}

void VtSlider::mouseUp (const MouseEvent& e)
{
    clearResetModifier();
    Slider::mouseUp (e);
}

void VtSlider::mouseDoubleClick (const MouseEvent&) {}

void VtSlider::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    noteResetModifier (e.mods);
    Slider::mouseWheelMove (e, wheel);
}

void VtSlider::modifierKeysChanged (const ModifierKeys& mods)
{
    followResetModifier (mods);
    Slider::modifierKeysChanged (mods);
}

double VtSlider::getResetValue()
{
    return getDoubleClickReturnValue();
}

double VtSlider::snapValue (double attemptedValue, DragMode)
{
    return resetModifierDown ? getResetValue() : attemptedValue;
}

bool VtSlider::keyPressed (const KeyPress& key)
{
    const auto editsWithIt = key.isKeyCode (KeyPress::upKey) || key.isKeyCode (KeyPress::downKey) || key.isKeyCode (KeyPress::leftKey) || key.isKeyCode (KeyPress::rightKey);

    // A true result from handOn consumes the key, and editKeyPressed is then not reached. The
    // arrow keys are flagged as ones this knob would use itself.
    if (auto* chosen = VtChosenFocus::around (*this); chosen != nullptr && chosen->handOn (*this, key, editsWithIt))
        return true;

    return editKeyPressed (key);
}

} // namespace juce
