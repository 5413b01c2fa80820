/*
 * Builds the editor that juce::Label opens for typing a value, coloured so that only the text and
 * its selection stand out.
 */
#include "plugin/chart/HandleValueTextBox.h"
#include "plugin/shared/UiLook.h"

juce::TextEditor* HandleValueTextBox::createEditorComponent()
{
    auto* ed = new juce::TextEditor (getName());
    ed->setLookAndFeel (&getLookAndFeel());
    ed->setFont (getLookAndFeel().getLabelFont (*this));
    // Copied before the fixed colours below, so that those win wherever both set the same colour
    // id.
    copyAllExplicitColoursTo (*ed);

    const juce::Colour clear (0x00000000);
    ed->setColour (juce::TextEditor::backgroundColourId, clear);
    ed->setColour (juce::TextEditor::outlineColourId, clear);
    ed->setColour (juce::TextEditor::focusedOutlineColourId, clear);
    ed->setColour (juce::TextEditor::shadowColourId, clear);
    ed->setColour (juce::TextEditor::textColourId, UiPalette::lightGrey());
    ed->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffa9ccdb));
    ed->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff000000));
    ed->setJustification (juce::Justification::centred);
    // The label takes ownership of the returned editor.
    return ed;
}
