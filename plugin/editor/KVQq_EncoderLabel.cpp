/*
 * Draws an encoder's caption and hands its mouse events on to the knob, so that the caption works
 * as part of it. Events go over unchanged, in the caption's coordinates; the turning of the face
 * uses only differences between positions, so the offset cancels out.
 */
#include "plugin/editor/KVQq_EncoderLabel.h"

#include "plugin/editor/KVQq_Encoder.h"

using namespace juce;

KVQq_EncoderLabel::KVQq_EncoderLabel (KVQq_Encoder& o) : owner (o) {}

void KVQq_EncoderLabel::paint (Graphics& g)
{
    const int n = lines.size();
    // Also keeps the division below from dividing by zero.
    if (n == 0)
        return;
    const int lineHeight = getHeight() / n;
    g.setColour (textColour);
    g.setFont (font);
    for (int i = 0; i < n; ++i)
        g.drawFittedText (lines[i], 0, i * lineHeight, getWidth(), lineHeight, Justification::centred, 1);
}

void KVQq_EncoderLabel::mouseEnter (const MouseEvent& e) { owner.mouseEnter (e); }
void KVQq_EncoderLabel::mouseDown (const MouseEvent& e) { owner.mouseDown (e); }
void KVQq_EncoderLabel::mouseDrag (const MouseEvent& e) { owner.mouseDrag (e); }
void KVQq_EncoderLabel::mouseUp (const MouseEvent& e) { owner.mouseUp (e); }

void KVQq_EncoderLabel::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& w)
{
    owner.mouseWheelMove (e, w);
}

void KVQq_EncoderLabel::mouseDoubleClick (const MouseEvent& e)
{
    // Set before the call, so an exit that arrives during it is caught too.
    doubleClicked = true;
    owner.mouseDoubleClick (e);
}

void KVQq_EncoderLabel::mouseExit (const MouseEvent& e)
{
    if (doubleClicked)
    {
        // Only one exit is held back; the next reaches the knob again.
        doubleClicked = false;
        return;
    }
    owner.mouseExit (e);
}
