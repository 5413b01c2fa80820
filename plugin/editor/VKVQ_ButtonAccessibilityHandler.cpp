/*
 * Presents a KVQq_Button to assistive technology as a toggle button. State and value are read from
 * the button at each query, and nothing is cached here.
 */
#include "plugin/editor/VKVQ_ButtonAccessibilityHandler.h"

#include "plugin/editor/KVQq_Button.h"
#include "plugin/editor/OnOffAccessibleValue.h"

using namespace juce;

class VKVQ_ButtonAccessibilityHandler::ValueInterface : public OnOffAccessibleValue
{
public:
    // A request sets the given state instead of flipping it, so asking for "on" twice leaves the
    // button on.
    explicit ValueInterface (KVQq_Button& b) : button (b) {}

private:
    bool isOn() const override { return button.getValue(); }
    void request (bool on) override { button.setButtonState (on); }

    KVQq_Button& button;
};

// Press and toggle do the same: each sets the opposite of the value at that moment. The actions
// keep a reference to b, which must outlive this handler.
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
    return OnOffAccessibleValue::withChecked (AccessibilityHandler::getCurrentState(), button.getValue());
}
