#pragma once

#include <JuceHeader.h>

/** Keeps keyboard focus on a value box's text editor while the box is being
    edited. A host whose window manager focuses the host's window on every click
    (Ardour) takes X focus from the embedded editor and gives it back around the
    double-click that opens a box; when the editor's window regains it, JUCE hands
    focus back to the control that held it before (the knob), and the open box got
    no keys. Listens to the desktop's focus only while its box is edited; it
    hears the box open and close as one of the box's listeners, so the box's
    other listeners (a knob that hides its closed box) are told as well. */
class ValueBoxFocusKeeper : private juce::FocusChangeListener,
                            private juce::Label::Listener
{
public:
    explicit ValueBoxFocusKeeper (juce::Label& box);
    ~ValueBoxFocusKeeper() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override { stopListening(); }
    void stopListening();

    juce::Label& box;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (ValueBoxFocusKeeper)
};
