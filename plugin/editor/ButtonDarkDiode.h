#pragma once

#include "plugin/editor/ButtonDiode.h"
#include <functional>

/** A dark socket. Clicks, Return and space select its position; on a switch the
    arrow keys step to the neighbouring position. */
class ButtonDarkDiode : public ButtonDiode
{
public:
    enum OnClickMode
    {
        thisPosition = 0,
        next = 1,
        previous = 2
    };

    /** -1 for the single socket of a two-state button, else the position from 0. */
    explicit ButtonDarkDiode (int positionIndex);

    std::function<void (OnClickMode)> onClick = [] (OnClickMode) {};

    const int positionIndex;
    bool isOn = false;

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
