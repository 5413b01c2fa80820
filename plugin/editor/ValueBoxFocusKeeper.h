#pragma once

#include <JuceHeader.h>

/** Keeps keyboard focus on a value box's text editor while the box is being
    edited. A host whose window manager focuses the host's window on every click
    (Ardour) takes X focus from the embedded editor and gives it back around the
    double-click that opens a box; when the editor's window regains it, JUCE hands
    focus back to the control that held it before (the knob), and the open box got
    no keys. Listens only while its box is edited. */
class ValueBoxFocusKeeper : private juce::FocusChangeListener
{
public:
    explicit ValueBoxFocusKeeper (juce::Label& box);
    ~ValueBoxFocusKeeper() override;

    void editingStarted();
    void editingEnded();

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Label& box;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (ValueBoxFocusKeeper)
};
