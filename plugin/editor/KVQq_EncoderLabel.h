#pragma once

#include <JuceHeader.h>
#include "plugin/shared/UiLook.h"

class KVQq_Encoder;

/** The caption left of an encoder, one word per line. Pointing at, dragging,
    wheeling and double-clicking it act on the knob. */
class KVQq_EncoderLabel : public juce::Component
{
public:
    explicit KVQq_EncoderLabel (KVQq_Encoder& owner);

    int getNumLines() const noexcept { return lines.size(); }
    const juce::StringArray& getLines() const noexcept { return lines; }
    void setFont (const juce::Font& f)
    {
        font = f;
        repaint();
    }
    const juce::Font& getFont() const noexcept { return font; }
    void setLines (const juce::StringArray& newLines)
    {
        lines = newLines;
        repaint();
    }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    juce::StringArray lines;
    juce::Colour textColour { UiPalette::lightGrey() };
    juce::Font font;
    KVQq_Encoder& owner;
    // The exit that follows a double-click must not close the editor it opened.
    bool doubleClicked = false;
};
