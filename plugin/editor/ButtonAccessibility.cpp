/*
 * Presents a two-state button and a switch socket to assistive technology, each with an on/off
 * value, press and toggle actions and a checked state. OnOffValue reduces incoming numbers and
 * text to one request call, and each ValueInterface decides what that does to its control. State
 * is read from the control whenever it is asked for, so there is no copy to keep in step. The
 * handlers hold plain references, so the component must outlive its handler.
 */
#include "plugin/editor/ButtonAccessibility.h"

#include "plugin/editor/ButtonDiodes.h"
#include "plugin/editor/KVQq_Button.h"

#include <cmath>

using namespace juce;

namespace
{
    /** The on/off value both handlers expose; subclasses say what on and off do. */
    class OnOffValue : public AccessibilityValueInterface
    {
    public:
        bool isReadOnly() const override                { return false; }
        double getCurrentValue() const override         { return isOn() ? 1.0 : 0.0; }
        String getCurrentValueAsString() const override { return isOn() ? "On" : "Off"; }

        // Whatever rounds to a non-zero integer means on: 0.4 turns it off, while 0.6 and -1 turn
        // it on.
        void setValue (double v) override
        {
            // A non-finite value is no request at all.
            if (std::isfinite (v))
                request (roundToInt (v) != 0);
        }

        // Accepts the words getCurrentValueAsString gives out, in either case; other text leaves
        // the control as it is.
        void setValueAsString (const String& text) override
        {
            if (text.equalsIgnoreCase ("on"))
                request (true);
            else if (text.equalsIgnoreCase ("off"))
                request (false);
        }

        // The step of 1 leaves just the two ends, 0 and 1, as values.
        AccessibleValueRange getRange() const override  { return { { 0.0, 1.0 }, 1.0 }; }

    private:
        virtual bool isOn() const = 0;
        virtual void request (bool on) = 0;
    };

    // Checkable is set in both cases, so an unchecked control is still announced as one that can
    // be checked. The with... calls return a changed copy, hence the assignment.
    AccessibleState withChecked (AccessibleState state, bool checked)
    {
        state = state.withCheckable();
        return checked ? state.withChecked() : state;
    }
}

//==============================================================================
class VKVQ_ButtonAccessibilityHandler::ValueInterface : public OnOffValue
{
public:
    explicit ValueInterface (KVQq_Button& b) : button (b) {}

private:
    bool isOn() const override            { return button.getValue(); }
    // Passes on the state asked for instead of flipping, so repeating a request asks for the same
    // state again.
    void request (bool on) override       { button.setButtonState (on); }

    KVQq_Button& button;
};

// Both actions read the value when they run, not when the handler is built, so each one inverts
// the state of that moment. The value interface is owned by the base class through Interfaces.
VKVQ_ButtonAccessibilityHandler::VKVQ_ButtonAccessibilityHandler (KVQq_Button& b)
    : AccessibilityHandler (b, AccessibilityRole::toggleButton,
                            AccessibilityActions()
                                .addAction (AccessibilityActionType::press, [&b] { b.setButtonState (! b.getValue()); })
                                .addAction (AccessibilityActionType::toggle, [&b] { b.setButtonState (! b.getValue()); }),
                            Interfaces { std::make_unique<ValueInterface> (b) }),
      button (b)
{
}

AccessibleState VKVQ_ButtonAccessibilityHandler::getCurrentState() const
{
    // Starts from the base class's state, so what JUCE reports, such as focus, is kept.
    return withChecked (AccessibilityHandler::getCurrentState(), button.getValue());
}

//==============================================================================
class VKVQ_DiodeAccessibilityHandler::ValueInterface : public OnOffValue
{
public:
    explicit ValueInterface (ButtonDarkDiode& d) : diode (d) {}

private:
    bool isOn() const override            { return diode.isOn; }

    void request (bool on) override
    {
        // A socket cannot be turned off by itself: a switch always has one
        // position selected, so "off" is ignored and the state stays true to
        // the lamp.
        if (on)
            diode.onClick (ButtonDarkDiode::select);
    }

    ButtonDarkDiode& diode;
};

// Press leaves isOn alone and only calls onClick, so whoever set that callback decides how the
// selection changes.
VKVQ_DiodeAccessibilityHandler::VKVQ_DiodeAccessibilityHandler (ButtonDarkDiode& d)
    : AccessibilityHandler (d, AccessibilityRole::radioButton,
                            AccessibilityActions()
                                .addAction (AccessibilityActionType::press, [&d] { d.onClick (ButtonDarkDiode::select); })
                                .addAction (AccessibilityActionType::toggle, [&d]
                                            {
                                                d.isOn = ! d.isOn;
                                                d.onClick (ButtonDarkDiode::select);
                                            }),
                            Interfaces { std::make_unique<ValueInterface> (d) }),
      diode (d)
{
}

AccessibleState VKVQ_DiodeAccessibilityHandler::getCurrentState() const
{
    return withChecked (AccessibilityHandler::getCurrentState(), diode.isOn);
}
