/*
 * Runs a row of positions whose inputs (push areas, sockets, labels and wheel) meet in
 * selectPosition(), which sets the position, lights the matching socket and moves the lamp. User
 * input then calls writePosition(), while changes arriving from the store go through
 * followPosition(), which does not write, so nothing is echoed back. The base constructor makes
 * the first push area and socket, and this constructor adds the others.
 */
#include "plugin/editor/KVQq_PositionSwitch.h"

using namespace juce;

KVQq_PositionSwitch::KVQq_PositionSwitch (const int64& pushAreas, const int64& positions)
    : KVQq_RealButton (pushAreas, positions)
{
    clickMode = stepMode;

    for (int i = 0; i < (int) innerButtonCount; ++i)
    {
        // Item 0 already exists from the base constructor, so only later ones are created, but the
        // callbacks set below replace those of item 0 too.
        if (i > 0)
            addAndMakeVisible (innerButtons.add (new KVQq_ToggleButton (*this)));

        innerButtons[i]->setToggleState (false, dontSendNotification);
        innerButtons[i]->onClick = [this, i] {
            // Set before the call, because innerButtonClicked() and selectPosition() read it to
            // learn which push area acted.
            lastPressedButton = i;
            innerButtonClicked (innerButtons[i]);
        };
        pressedFlags.add (false);
    }

    for (int i = 0; i < (int) positionCount; ++i)
    {
        if (i > 0)
            addAndMakeVisible (diodes.add (new ButtonDarkDiode (i)));
        diodes[i]->onClick = [this, i] (ButtonDarkDiode::OnClickMode mode) { onSocketClicked (i, mode); };

        auto* label = positionLabels.add (new DiodeLabel());
        label->setJustificationType (Justification::centred);
        label->setEditable (false, false);
        label->setWantsKeyboardFocus (false);
        label->onMouseDown = [this, i] {
            selectPosition (i);
            writePosition();
        };
    }

    diodes[0]->isOn = true;
    lamp->setVisible (true);
}

void KVQq_PositionSwitch::setPositionTexts (const StringArray& values, const StringArray& units)
{
    for (int i = 0; i < positionLabels.size(); ++i)
    {
        positionLabels[i]->setText (values[i], dontSendNotification);
        diodes[i]->setTitle (values[i] + " " + units[i]);
    }
}

// With four positions and the last one selected, the second of two push areas stays at 3, while a
// single push area wraps: (3 + 1) % 4 = 0.
void KVQq_PositionSwitch::selectPosition (const int& p)
{
    const int n = diodes.size();
    int next = position.load();

    if (p >= 0)
        next = jmin (p, n - 1);
    else if (innerButtons.size() == 2)
        next = jlimit (0, n - 1, lastPressedButton.load() == 0 ? next - 1 : next + 1);
    else
        next = (next + 1) % n;

    position = next;
    for (auto* socket : diodes)
        socket->isOn = socket->positionIndex == next;
    placeLamp();
}

// The target is worked out here rather than by selectPosition (-1), whose direction would depend
// on the push area pressed last.
void KVQq_PositionSwitch::onSocketClicked (int socket, ButtonDarkDiode::OnClickMode mode)
{
    const int n = (int) positionCount, current = position.load();
    const bool wraps = innerButtons.size() == 1;
    int target = socket;

    if (mode == ButtonDarkDiode::next)
        target = wraps ? (current + 1) % n : jmin (current + 1, n - 1);
    else if (mode == ButtonDarkDiode::previous)
        target = (wraps && current == 0) ? n - 1 : jmax (current - 1, 0);

    selectPosition (target);
    writePosition();
}

void KVQq_PositionSwitch::innerButtonClicked (Button* pushArea)
{
    const int k = lastPressedButton.load();
    // juce::Button sends one more click on release: the state has not moved.
    if (! isPositiveAndBelow (k, pressedFlags.size()) || pushArea->getToggleState() == pressedFlags[k])
        return;

    pressedFlags.set (k, pushArea->getToggleState());
    selectPosition (-1);
    writePosition();
}

void KVQq_PositionSwitch::timerCallback()
{
    if (! repeatDue())
        return;
    const int k = lastPressedButton.load();
    // Flipping the toggle state with a notification runs the same onClick as a press, and the
    // changed state gets past the flag test in innerButtonClicked().
    if (isPositiveAndBelow (k, innerButtons.size()))
        innerButtons[k]->setToggleState (! innerButtons[k]->getToggleState(), sendNotificationSync);
}

void KVQq_PositionSwitch::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    // The event reaches the switch once per listening child: act once.
    const auto time = e.eventTime.toMilliseconds();
    if (time == lastWheelEventTime)
        return;
    lastWheelEventTime = time;

    if (wheel.deltaY == 0.0f)
        return;
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    selectPosition (jlimit (0, diodes.size() - 1, position.load() + (delta > 0.0f ? 1 : -1)));

    if (manager != nullptr)
        writePosition();
}

void KVQq_PositionSwitch::followPosition (int target)
{
    // A target of -1 means the store's values match no position, so the current one stays.
    if (target >= 0 && target != position.load())
        selectPosition (target);
}

void KVQq_PositionSwitch::followStore (int, float)
{
    followPosition (positionFromStore());
}

void KVQq_PositionSwitch::refreshFromStore()
{
    followPosition (positionFromStore());
}
