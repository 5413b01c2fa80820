#pragma once

#include <JuceHeader.h>

namespace juce
{

/** A read-only text view that understands three inline tags: <b>bold</b>,
    <u>underlined</u> and <i>italic</i>. The tags stay in the text but are
    drawn 0.1 px high, so they take no visible room. Tags do not combine: a
    span takes the font of its own tag only, and the tags of an earlier kind
    inside a later span show as text. Message thread only. */
class VtFormattedText : public Component
{
public:
    VtFormattedText();
    ~VtFormattedText() override;

    void setText (const String&);
    void setFont (const Font&);
    void setEditorColour (int textEditorColourId, Colour);
    /** Re-formats the text from scratch; run after every change of text, font or colour. */
    void applyMarkup();

    TextEditor& getTextEditor() noexcept { return textEditor; }
    const Font& getTagFont (int tagIndex) const { return tagFonts.getReference (tagIndex); }

    void resized() override;

private:
    void registerTags();

    TextEditor textEditor;
    StringArray openTags, closeTags;
    Array<Font> tagFonts;
    Font baseFont;

    JUCE_DECLARE_NON_COPYABLE (VtFormattedText)
};

} // namespace juce
