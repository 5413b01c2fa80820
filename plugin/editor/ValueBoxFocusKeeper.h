#pragma once

#include <JuceHeader.h>

/** Makes an open value box the control the keys go to (VtChosenFocus) for as
    long as it is open. A host whose window manager focuses the host's window
    on every click (Ardour) takes X focus from the embedded editor around the
    double-click that opens a box; when the editor's window regains it, JUCE
    hands focus back to the control that held it before (the knob), and the
    open box would get no keys. It hears the box open as one of the box's
    listeners, so the box's other listeners (a knob that hides its closed box)
    are told as well. */
class ValueBoxFocusKeeper : private juce::Label::Listener
{
public:
    explicit ValueBoxFocusKeeper (juce::Label& box);
    ~ValueBoxFocusKeeper() override;

private:
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;

    juce::Label& box;

    JUCE_DECLARE_NON_COPYABLE (ValueBoxFocusKeeper)
};
