#pragma once

#include "plugin/editor/KVQq_RealButton.h"

/** A row of sockets with one selected position, stepped by one or two push
    areas (with two, the first steps down and the second up; with one, it steps
    up and wraps), selected directly by clicking a socket or its label, and
    moved one position by the wheel. A held push area repeats its step every
    350 ms on the button's clock.

    Subclasses say how a position is written to the store and which position
    the store's values mean. */
class KVQq_PositionSwitch : public KVQq_RealButton
{
public:
    KVQq_PositionSwitch (const juce::int64& innerButtonCount, const juce::int64& positionCount);

    /** Label i shows values[i]; socket i is titled "values[i] units[i]". */
    void setPositionTexts (const juce::StringArray& values, const juce::StringArray& units);
    /** p >= 0 selects p (limited to the last position); p < 0 steps. */
    void selectPosition (const int& p);

    int getPosition() const noexcept { return position.load(); }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void innerButtonClicked (juce::Button*) override;
    void timerCallback() override;

protected:
    /** Writes the selected position to the store (message thread). */
    virtual void writePosition() = 0;
    /** The position the store's values stand for, -1 to keep the current one. */
    virtual int positionFromStore() const = 0;

    int selectedSocket() const override { return position.load(); }
    void followStore (int index, float newValue) override;
    void refreshFromStore() override;

private:
    void onSocketClicked (int socket, ButtonDarkDiode::OnClickMode);
    void followPosition (int target);

    std::atomic<int> position { 0 };
    juce::Array<bool> pressedFlags;
    juce::int64 lastWheelEventTime = -1;
};
