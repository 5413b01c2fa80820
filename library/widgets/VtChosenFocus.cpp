#include "library/widgets/VtChosenFocus.h"

namespace juce
{

VtChosenFocus::VtChosenFocus (Component& a) : area (a)
{
    area.addMouseListener (this, true);
    area.addKeyListener (this);
    Desktop::getInstance().addFocusChangeListener (this);
}

VtChosenFocus::~VtChosenFocus()
{
    Desktop::getInstance().removeFocusChangeListener (this);
    area.removeKeyListener (this);
    area.removeMouseListener (this);
}

VtChosenFocus* VtChosenFocus::around (Component& c)
{
    if (auto* owner = dynamic_cast<Owner*> (&c))
        return &owner->chosenFocus();

    auto* owner = c.findParentComponentOfClass<Owner>();
    return owner != nullptr ? &owner->chosenFocus() : nullptr;
}

void VtChosenFocus::chooseOpenBox (Component& textEditor)
{
    openBox = &textEditor;
}

Component* VtChosenFocus::chosen() const
{
    for (auto* c : { openBox.getComponent(), pressed.getComponent() })
        if (c != nullptr && c->isShowing() && area.isParentOf (c))
            return c;

    return nullptr;
}

void VtChosenFocus::moveFocusTo (Component* target)
{
    if (target != nullptr)
        target->grabKeyboardFocus();
    else if (auto* focused = Component::getCurrentlyFocusedComponent(); focused != nullptr && area.isParentOf (focused))
        focused->giveAwayKeyboardFocus();
}

bool VtChosenFocus::handOn (Component& receiver, const KeyPress& key, bool receiverEditsWithIt)
{
    auto* target = chosen();

    // Only a window sends keys; one sent straight to a control is the sender's.
    if (target == &receiver || ! receiver.isShowing())
        return false;

    if (target == nullptr)
        return receiverEditsWithIt;

    moveFocusTo (target);

    // Sent again as the window sends it, now that the chosen control holds
    // focus; one that could not take it drops the key.
    if (auto* peer = target->getPeer(); peer != nullptr && Component::getCurrentlyFocusedComponent() == target)
        peer->handleKeyPress (key);

    return true;
}

bool VtChosenFocus::keyPressed (const KeyPress& key, Component*)
{
    auto* focused = Component::getCurrentlyFocusedComponent();

    if (auto* target = chosen(); target != nullptr && target != focused)
        return handOn (focused != nullptr ? *focused : area, key, false);

    // What JUCE does with a Tab nobody used, made here so that the choice follows.
    if (key.isKeyCode (KeyPress::tabKey) && focused != nullptr && area.isParentOf (focused))
    {
        focused->moveKeyboardFocusToSibling (! key.getModifiers().isShiftDown());

        if (auto* now = Component::getCurrentlyFocusedComponent(); now != nullptr && area.isParentOf (now))
            pressed = now;

        return true;
    }

    return false;
}

void VtChosenFocus::globalFocusChanged (Component* focused)
{
    if (auto* box = openBox.getComponent(); box != nullptr && box->isShowing() && focused != nullptr && focused != box && area.isParentOf (focused))
        box->grabKeyboardFocus();
}

void VtChosenFocus::mouseDown (const MouseEvent& e)
{
    // JUCE has made its own focus request for this press by now.
    pressedOnce = true;

    for (auto* c = e.eventComponent; c != nullptr && c != &area; c = c->getParentComponent())
    {
        if (c->getWantsKeyboardFocus())
        {
            // A control that leaves focus where it is on a click leaves the choice too.
            if (c->getMouseClickGrabsKeyboardFocus())
                pressed = c;
            return;
        }
    }

    pressed = nullptr;
    moveFocusTo (nullptr);
}

void VtChosenFocus::focusCameIn (Component::FocusChangeType cause)
{
    // A click's and a Tab's focus is the user's own; focus given directly to
    // the component the window remembered is the window regaining focus. Until
    // the user has pressed in the area, whoever gives focus chooses.
    auto* peer = area.getPeer();
    auto* focused = Component::getCurrentlyFocusedComponent();

    if (! pressedOnce || cause != Component::focusChangedDirectly || peer == nullptr || focused == nullptr || focused != peer->getLastFocusedSubcomponent())
        return;

    if (auto* target = chosen(); target != focused)
        moveFocusTo (target);
}

} // namespace juce
