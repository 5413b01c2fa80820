/*
 * Supplies the text editor that a value label shows while being edited, with the label's font and
 * look but a transparent background, outline and shadow.
 */
#include "plugin/editor/SliderValueTextBox.h"

using namespace juce;

SliderValueTextBox::SliderValueTextBox() : Label ({}, {}) {}

TextEditor* SliderValueTextBox::createEditorComponent()
{
    auto* textEditor = new TextEditor (getName());
    textEditor->setLookAndFeel (&getLookAndFeel());
    textEditor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    // Copied before the colours below are set, so that those win over any colour set explicitly on
    // the label.
    copyAllExplicitColoursTo (*textEditor);

    textEditor->setColour (TextEditor::backgroundColourId, Colour (0x00000000u));
    textEditor->setColour (TextEditor::textColourId, Colour (0xff000000u));
    textEditor->setColour (TextEditor::highlightColourId, Colour (0xffa9ccdbu));
    textEditor->setColour (TextEditor::highlightedTextColourId, Colour (0xff000000u));
    textEditor->setColour (TextEditor::outlineColourId, Colour (0x00000000u));
    textEditor->setColour (TextEditor::focusedOutlineColourId, Colour (0x00000000u));
    textEditor->setColour (TextEditor::shadowColourId, Colour (0x00000000u));
    textEditor->setJustification (Justification::centred);
    return textEditor;
}
