/*
 * Presents a ButtonDarkDiode to assistive technology as a radio button. Its value and its checked
 * state both come from the diode's isOn at each query, so the two agree.
 */
#include "plugin/editor/VKVQ_DiodeAccessibilityHandler.h"

#include "plugin/editor/ButtonDarkDiode.h"
#include "plugin/editor/OnOffAccessibleValue.h"

using namespace juce;

class VKVQ_DiodeAccessibilityHandler::ValueInterface : public OnOffAccessibleValue
{
public:
    // Keeps a reference, so the diode must outlive this object. A request for "on" runs the same
    // onClick as the press action, even when the lamp is already lit.
    explicit ValueInterface (ButtonDarkDiode& d) : diode (d) {}

private:
    bool isOn() const override { return diode.isOn; }

    void request (bool on) override
    {
        // A socket cannot be turned off by itself: a switch always has one
        // position selected, so "off" is ignored and the state stays true to
        // the lamp.
        if (on)
            diode.onClick (ButtonDarkDiode::thisPosition);
    }

    ButtonDarkDiode& diode;
};

VKVQ_DiodeAccessibilityHandler::VKVQ_DiodeAccessibilityHandler (ButtonDarkDiode& d)
    : AccessibilityHandler (d, AccessibilityRole::radioButton,
                            AccessibilityActions()
                                .addAction (AccessibilityActionType::press, [&d] { d.onClick (ButtonDarkDiode::thisPosition); })
                                .addAction (AccessibilityActionType::toggle, [&d] {
                                    d.isOn = ! d.isOn;
                                    d.onClick (ButtonDarkDiode::thisPosition);
                                }),
                            Interfaces { std::make_unique<ValueInterface> (d) }),
      diode (d)
{
}

AccessibleState VKVQ_DiodeAccessibilityHandler::getCurrentState() const
{
    // The base class supplies the general state, such as focus; the checked part is added here
    // from the lamp.
    return OnOffAccessibleValue::withChecked (AccessibilityHandler::getCurrentState(), diode.isOn);
}
