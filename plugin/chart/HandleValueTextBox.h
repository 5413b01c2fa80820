#pragma once

#include <JuceHeader.h>
#include "plugin/editor/ValueBoxFocusKeeper.h"

/** One line of a value box: a label whose editor looks like the line itself,
    light text on the box's dark background, centred. */
class HandleValueTextBox : public juce::Label
{
public:
    HandleValueTextBox() : juce::Label ({}, {}) {}

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    ValueBoxFocusKeeper focusKeeper { *this };
};
