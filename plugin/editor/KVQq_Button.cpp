/*
 * Keeps the push areas, sockets, lamp and stored parameter of one button in agreement. A click or
 * key goes through setButtonState(), which updates the parts first and then writes to the store if
 * it differs; a change from the store comes in through followStore(). The subclass has to create
 * the push areas, sockets and lamp before addToParent() or setButtonState() is called, since both
 * use them unchecked. The caption and position labels are children of the parent component, so
 * layout places them in the parent's coordinates.
 */
#include "plugin/editor/KVQq_Button.h"

#include "plugin/core/NonAutomatableParamIndex.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/editor/ParameterBands.h"
#include "plugin/editor/VKVQ_ButtonAccessibilityHandler.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
int ceilInt (double x) { return (int) std::ceil (x); }
using KnobImages::roundEven;
// Keeps the height in a range that a font can take: a button of height 0 gets 0.1 instead of 0.
float fontHeight (double h) { return (float) jlimit (0.1, 10000.0, h); }
}

//==============================================================================
KVQq_Button::KVQq_Button (const int64& pushAreas, const int64& positions)
    : innerButtonCount (pushAreas),
      positionCount (positions),
      labelFont (UiFonts::bold())
{
    setFocusContainerType (FocusContainerType::focusContainer);
}

KVQq_Button::~KVQq_Button()
{
    stopTimer();
    for (auto* pushArea : innerButtons)
        pushArea->setLookAndFeel (nullptr);

    if (manager != nullptr)
        manager->removeAutomatableListener (this, parameterIndex);

    // The SafePointer is null if the parent was deleted first; otherwise the listener links made
    // in addToParent() are undone here.
    if (auto* p = parent.getComponent())
    {
        removeMouseListener (p);
        caption.removeMouseListener (p);
        for (auto* label : positionLabels)
            label->removeMouseListener (p);
    }
}

void KVQq_Button::attach (VtParamsManager* newManager, const int& index)
{
    manager = newManager;
    parameterIndex = index;
    gestures.setStore (manager);
    if (manager == nullptr || index < 0)
        return;

    setHint (manager, index);
    manager->addAutomatableListener (this, index, false);
}

void KVQq_Button::addToParent (Component* newParent)
{
    if (newParent == nullptr)
        return;

    parent = newParent;
    newParent->addAndMakeVisible (this);
    newParent->addAndMakeVisible (caption);
    addMouseListener (newParent, true);
    caption.addMouseListener (newParent, true);

    for (auto* label : positionLabels)
    {
        newParent->addAndMakeVisible (label);
        label->addMouseListener (newParent, true);
        // The labels are siblings, not children, so the button listens to them itself; hovering
        // over or pressing a label then counts as doing so on the button.
        label->addMouseListener (this, false);
    }
    for (auto* socket : diodes)
        socket->addMouseListener (this, false);
    for (auto* pushArea : innerButtons)
        pushArea->addMouseListener (this, false);
    lamp->addMouseListener (this, false);
}

void KVQq_Button::setCaption (const String& text)
{
    caption.setText (text, dontSendNotification);
}

bool KVQq_Button::ownsSibling (const Component* c) const
{
    if (c == nullptr)
        return false;
    if (c == &caption || caption.isParentOf (c))
        return true;
    for (auto* label : positionLabels)
        if (c == label || label->isParentOf (c))
            return true;
    return false;
}

//==============================================================================
bool KVQq_Button::isValidIndex (int index) const
{
    return manager != nullptr && isPositiveAndBelow (index, manager->getNumAutomatableParameters());
}

float KVQq_Button::storeValue (int index) const
{
    return isValidIndex (index) ? manager->getAutomatableValue (index) : 0.0f;
}

void KVQq_Button::setButtonState (bool on)
{
    value = on;
    lamp->setVisible (on);
    diodes[0]->isOn = on;
    // Keeps the push area in step, so that the next click flips from here
    // whatever changed the state (a key, an accessibility action).
    innerButtons[0]->setToggleState (on, dontSendNotification);

    if (manager == nullptr)
        return;
    // This check ends the round trip: when the store already holds the state, as after a change
    // that came from it, nothing is written and no edit is recorded.
    if (roundToInt (storeValue (parameterIndex)) == (on ? 1 : 0))
        return;
    writeAsOneEdit ({ { parameterIndex, on ? 1.0f : 0.0f } });
}

void KVQq_Button::innerButtonClicked (Button* pushArea)
{
    setButtonState (pushArea->getToggleState());
}

void KVQq_Button::followStore (int index, float newValue)
{
    if (index != parameterIndex)
        return;

    auto& first = *innerButtons[0];
    const bool on = newValue != 0.0f;
    // Notifies, unlike the call in setButtonState(), because value is not set here. If the
    // notification leads back to setButtonState(), a stored 0 or 1 already matches there and is
    // not written again.
    if (on != first.getToggleState())
        first.setToggleState (on, sendNotificationSync);

    lamp->setVisible (first.getToggleState());
    diodes[0]->isOn = first.getToggleState();
}

void KVQq_Button::refreshFromStore()
{
    // Runs the same path as a direct notification, with the value the store holds now rather than
    // the one first announced.
    if (manager != nullptr)
        followStore (parameterIndex, storeValue (parameterIndex));
}

void KVQq_Button::automatableParamChanged (int index, float newValue)
{
    refresh.applyNowOrRefreshLater ([&] { followStore (index, newValue); });
}

//==============================================================================
void KVQq_Button::startRepeat()
{
    nextRepeatAt = clock->nowMs() + repeatMs;
    startTimer (repeatMs);
}

void KVQq_Button::stopRepeat()
{
    stopTimer();
}

bool KVQq_Button::repeatDue()
{
    const auto now = clock->nowMs();
    const bool due = now >= nextRepeatAt;
    // Steps on from the due time, not from now, so late wake-ups don't add up: due at 350 and
    // checked at 360, the next is due at 700 and the timer is set to 340 ms. After a long stall
    // the missed periods are returned one per call, with the timer at its 1 ms minimum.
    if (due)
        nextRepeatAt += repeatMs;
    // The timer only wakes the check; the period is measured on the clock.
    startTimer (jmax (1, (int) std::ceil (nextRepeatAt - now)));
    return due;
}

//==============================================================================
void KVQq_Button::mouseEnter (const MouseEvent& e)
{
    Vt_ComponentWithHint::mouseEnter (e);
    if (manager != nullptr)
        manager->setNonAutomatableValue (nullptr, MOUSE_OVER_FILTER, bandIdForParameter (parameterIndex));
}

void KVQq_Button::mouseExit (const MouseEvent& e)
{
    Vt_ComponentWithHint::mouseExit (e);
    // Moving onto one of the button's own parts is no leaving.
    if (getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
        return;
    if (manager != nullptr)
        manager->setNonAutomatableValue (nullptr, MOUSE_OVER_FILTER, noBandId);
}

void KVQq_Button::mouseDown (const MouseEvent&)
{
    if (manager != nullptr)
        manager->setNonAutomatableValue (nullptr, MOUSE_DRAG_FILTER, bandIdForParameter (parameterIndex));
}

void KVQq_Button::lookAndFeelChanged()
{
    auto& laf = getLookAndFeel();
    // Hands the button's look on to its push areas, skipping those that already use it so that
    // they get no needless change.
    for (auto* pushArea : innerButtons)
        if (&pushArea->getLookAndFeel() != &laf)
            pushArea->setLookAndFeel (&laf);
    // Remembers the type check, on which the static_cast in resized() relies.
    productLookAndFeel = dynamic_cast<KVQq_LAF*> (&laf) != nullptr;
}

bool KVQq_Button::keyPressed (const KeyPress& key)
{
    // Return and space flip only a button with fewer than two positions. For a switch or a
    // disabled button the key is left unused, so JUCE can offer it to the parent.
    if (positionCount >= 2 || ! isEnabled())
        return false;
    if (! (key.isKeyCode (KeyPress::returnKey) || key.isKeyCode (KeyPress::spaceKey)))
        return false;
    setButtonState (! value);
    return true;
}

std::unique_ptr<AccessibilityHandler> KVQq_Button::createAccessibilityHandler()
{
    // Uses the same limit as keyPressed(): what can be flipped by key gets the button's own
    // handler, and a switch is only a plain group around its parts.
    if (positionCount < 2)
        return std::make_unique<VKVQ_ButtonAccessibilityHandler> (*this);
    return std::make_unique<AccessibilityHandler> (*this, AccessibilityRole::unspecified);
}

//==============================================================================
void KVQq_Button::placeLamp()
{
    const int socket = selectedSocket();
    // With a selection outside the sockets the lamp stays where it was.
    if (isPositiveAndBelow (socket, diodes.size()))
        lamp->setCentrePosition (diodes[socket]->getBounds().getCentre());
}

void KVQq_Button::resized()
{
    const int width = getWidth(), height = getHeight();
    // All sizes below are design units for a button 37.5 high, so only the height sets the scale;
    // the width just centres things.
    const double s = height / 37.5;

    const int b = roundEven (19.5 * s);
    if (productLookAndFeel && b > 0)
        static_cast<KVQq_LAF&> (getLookAndFeel()).setButtonSize (b);

    if (innerButtons.size() == 1)
    {
        innerButtons[0]->setBounds ((width - b) / 2, height - b, b, b);
    }
    else
    {
        const int g = roundEven (33.0 * s);
        for (int i = 0; i < innerButtons.size(); ++i)
        {
            innerButtons[i]->setSize (b, b);
            // Two push areas sit with their centres g apart, evenly about the middle of the
            // button.
            innerButtons[i]->setCentrePosition ((i == 0 ? width - g : width + g) / 2, height - b / 2);
        }
    }

    const int l = roundEven (15.0 * s);
    const int socketY = ceilInt (l / 2.0);
    lamp->setSize (l, l);

    if (diodes.size() == 1)
    {
        diodes[0]->setSize (l, l);
        diodes[0]->setCentrePosition (width / 2, socketY);
        lamp->setCentrePosition (width / 2, socketY);
    }
    else
    {
        const int m = ceilInt (3.75 * s), p = ceilInt (20.4 * s);
        // The offset of the first socket depends on how many there are. With three sockets and
        // height 75, s is 2, so o is 14, m is 8 and p is 41: the centres are at x 22, 63 and 104,
        // and the middle one is central in a button 126 wide.
        const double k = diodes.size() == 3 ? 6.6 : diodes.size() == 4 ? 8.5
                                                                       : 14.0;
        const int o = ceilInt (k * s);
        const int labelWidth = (int) (30.0 * s), labelHeight = roundEven (12.75 * s);

        for (int i = 0; i < diodes.size(); ++i)
        {
            diodes[i]->setSize (l, l);
            diodes[i]->setCentrePosition (o + m + i * p, socketY);

            // OwnedArray returns null past its end, so a socket without a label is simply passed
            // over.
            if (auto* label = positionLabels[i])
            {
                label->setFont (labelFont.withHeight (fontHeight (12.0 * s)));
                label->setSize (labelWidth, labelHeight);
                label->setCentrePosition (getX() + o + m + i * p, getY() + socketY - labelHeight);
            }
        }
        // Has to follow the loop, because the lamp is centred on the bounds the selected socket
        // has just been given.
        placeLamp();
    }

    const int captionWidth = roundEven (43.25 * s), captionHeight = roundEven (10.75 * s);
    caption.setFont (labelFont.withHeight (fontHeight (12.0 * s)));
    caption.setSize (captionWidth, captionHeight);
    // Half the caption's height below the bottom edge puts its top right against the button. Like
    // the labels it is in parent coordinates, which is why moved() runs this layout again.
    caption.setCentrePosition (getX() + width / 2, getY() + height + captionHeight / 2);
}
