#pragma once

#include <JuceHeader.h>
#include "plugin/editor/ValueBoxFocusKeeper.h"

/** The value box under a knob: a label whose text editor is see-through, so
    that typing shows only the text on the label's own drawing. */
class SliderValueTextBox : public juce::Label
{
public:
    SliderValueTextBox();

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    ValueBoxFocusKeeper focusKeeper { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderValueTextBox)
};
