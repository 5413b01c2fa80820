#pragma once

#include <JuceHeader.h>

class KVQq_Button;

/** A round push area of a product button. It forwards presses to its owner in
    the owner's click mode: a toggle (dragging off undoes the press, dragging
    back repeats it) or a step that repeats while held.

    "Pointer over" is judged from the event's position for every input source,
    not from the real mouse, so that a drag made by a test or by assistive
    software is judged the same way as a touch. */
class KVQq_ToggleButton : public juce::Button
{
public:
    explicit KVQq_ToggleButton (KVQq_Button& owner);

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    void flip();

    KVQq_Button& owner;
    bool pressedInside = false;
};
