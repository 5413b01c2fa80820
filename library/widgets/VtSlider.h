#pragma once

#include "library/widgets/Vt_ComponentWithHint.h"

namespace juce
{

/** The maker's knob conventions on top of a hinted slider.

    A click with the reset key sets the slider to its double-click return
    value, dragging or turning the wheel with the key held keeps it there, and
    a double-click does nothing. The reset and fine keys follow the host's
    plug-in format, read once at construction: Alt resets and Ctrl is fine
    under AAX (whose hosts reserve Ctrl-click), Ctrl resets and Shift is fine
    everywhere else.

    Every value the slider's own mouse handling produces passes snapValue, which
    is where the reset key takes effect.
*/
class VtSlider : public Vt_ComponentWithHint<Slider>
{
public:
    explicit VtSlider (const String& componentName = {});
    ~VtSlider() override;

    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseDoubleClick (const MouseEvent&) override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;
    void modifierKeysChanged (const ModifierKeys&) override;
    double snapValue (double attemptedValue, DragMode) override;
    /** A key goes to the control the user chose (VtChosenFocus) before this
        knob acts on it; the knob's own keys are in editKeyPressed. */
    bool keyPressed (const KeyPress&) final;

    int getResetModifiers() const noexcept { return resetModifiers; }
    int getFineModifiers() const noexcept { return fineModifiers; }
    bool isResetModifierDown() const noexcept { return resetModifierDown; }

    /** The value a reset returns to; subclasses with a default of their own
        override it. */
    virtual double getResetValue();

    static bool isRunningAsAax() noexcept;

protected:
    /** What the knob does with a key of its own: JUCE's slider steps on the
        arrow keys. */
    virtual bool editKeyPressed (const KeyPress& key) { return Slider::keyPressed (key); }
    /** Sets the flag when the reset key is among mods; never clears it. */
    void noteResetModifier (const ModifierKeys& mods) noexcept;
    /** Makes the flag follow mods exactly. */
    void followResetModifier (const ModifierKeys& mods) noexcept;
    void clearResetModifier() noexcept { resetModifierDown = false; }

private:
    int resetModifiers;
    int fineModifiers;
    bool resetModifierDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtSlider)
};

} // namespace juce
