/*
 * Shows tagged text in a read-only TextEditor by giving runs of characters their own fonts. The
 * editor holds the text, so a change of text, font or colour ends in applyMarkup, which reads the
 * text back, resets it to the base font and replaces tagged spans with the same characters in
 * other fonts. The tag strings and tagFonts are parallel lists with the base font at index 0, and
 * registerTags must fill them before the first formatting pass.
 */
#include "library/widgets/VtFormattedText.h"
#include "library/widgets/VtToolkitArt.h"

namespace juce
{

namespace
{
// Tags stay in the text (so the text is what was set) but draw this high.
constexpr float tagHeight = 0.1f;
}

VtFormattedText::VtFormattedText()
{
    baseFont = VtToolkitArt::regularFont();
    registerTags();

    textEditor.setMultiLine (true, true);
    textEditor.setReturnKeyStartsNewLine (true);
    textEditor.setTabKeyUsedAsCharacter (true);
    textEditor.setReadOnly (true);
    textEditor.setPopupMenuEnabled (false);
    textEditor.setJustification (Justification::centredLeft);
    textEditor.setColour (TextEditor::backgroundColourId, Colour (0x00000000u));
    textEditor.setColour (TextEditor::textColourId, Colour (0xffffffffu));
    textEditor.setColour (TextEditor::highlightColourId, Colour (0xff00ffffu));
    textEditor.setColour (TextEditor::highlightedTextColourId, Colour (0xff000000u));
    textEditor.setColour (TextEditor::outlineColourId, Colour (0x00000000u));
    textEditor.setColour (TextEditor::focusedOutlineColourId, Colour (0x00000000u));
    textEditor.setColour (TextEditor::shadowColourId, Colour (0x00000000u));
    addAndMakeVisible (textEditor);
}

VtFormattedText::~VtFormattedText() = default;

void VtFormattedText::resized()
{
    textEditor.setBounds (getLocalBounds());
}

void VtFormattedText::setText (const String& text)
{
    textEditor.setText (text, false);
    applyMarkup();
}

void VtFormattedText::setFont (const Font& font)
{
    baseFont = font;
    // Must run before applyMarkup, which takes its fonts from tagFonts and not from baseFont.
    registerTags();
    applyMarkup();
}

void VtFormattedText::setEditorColour (int colourId, Colour colour)
{
    textEditor.setColour (colourId, colour);
    // The editor stores a colour with each run of text, so a new text colour reaches the existing
    // text only by formatting it again.
    applyMarkup();
}

void VtFormattedText::registerTags()
{
    // Only embedded faces: the bold face for <b>; no italic face is embedded,
    // so <i> keeps the regular face rather than asking the system for one.
    openTags = { "", "<b>", "<u>", "<i>" };
    closeTags = { "", "</b>", "</u>", "</i>" };
    // Without this the new fonts would land behind the old ones and the tag indices would keep
    // finding the old set.
    tagFonts.clearQuick();
    tagFonts.add (baseFont);
    tagFonts.add (VtToolkitArt::boldFont().withHeight (baseFont.getHeight()));
    auto underlined = baseFont;
    underlined.setUnderline (true);
    tagFonts.add (underlined);
    tagFonts.add (baseFont);
}

void VtFormattedText::applyMarkup()
{
    auto text = textEditor.getText();
    textEditor.applyFontToAllText (tagFonts[0], true);
    // Saved because each insertion below moves the caret.
    const auto caret = textEditor.getCaretPosition();
    const auto tagFont = tagFonts[0].withHeight (tagHeight);

    for (int tag = 1; tag < openTags.size(); ++tag)
    {
        const auto& open = openTags[tag];
        const auto& close = closeTags[tag];
        const int o = open.length(), c = close.length();
        int s = text.indexOf (open);
        int e = text.indexOf (close);

        while (s >= 0 && e >= 0 && s < e)
        {
            // For "a<b>xy</b>", s is 1, e is 6 and c is 4, so the region is 1 to 10 and inner
            // becomes "xy". The first insertion replaces this selection; the next two continue at
            // the caret, each in the font set just before it.
            textEditor.setHighlightedRegion ({ s, e + c });
            const auto inner = textEditor.getHighlightedText().substring (o).dropLastCharacters (c);

            textEditor.setFont (tagFont);
            textEditor.insertTextAtCaret (open);
            textEditor.setFont (tagFonts[tag]);
            textEditor.insertTextAtCaret (inner);
            textEditor.setFont (tagFont);
            textEditor.insertTextAtCaret (close);

            text = textEditor.getText();
            // The span went back with the same characters, so old offsets still hold. In
            // "<b>a</b><b>c</b>" the first pair is 0 and 4; searching on from 4 and 5 finds 8 and
            // 12. The + 1 keeps the same closing tag from matching again.
            s = text.indexOf (e, open);
            e = text.indexOf (e + 1, close);
        }
    }

    textEditor.setFont (tagFonts[0]);
    textEditor.setCaretPosition (caret);
    textEditor.resized();
}

} // namespace juce
