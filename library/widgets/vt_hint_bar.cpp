/*
 * Shows one text value of the store on a plain background. A change comes in as a listener call
 * and ends in showText, either at once or through a later refresh that reads the store again. The
 * listener stays registered from constructor to destructor, so the store must not be null and must
 * outlive the strip.
 */
#include "library/widgets/vt_hint_bar.h"
#include "library/editor/VtPluginEditor.h"
#include "library/editor/VtScaleFactor.h"
#include "library/widgets/VtToolkitArt.h"

namespace juce
{

vt_hint_bar::vt_hint_bar (VtParamsManager* m) : manager (m)
{
    setInterceptsMouseClicks (false, false);
    manager->addNonAutomatableListener (this, textParamIndex, false);
    formattedText.setEditorColour (TextEditor::backgroundColourId, backgroundColour);
    formattedText.setEditorColour (TextEditor::textColourId, Colour (0xffffffffu));
    addAndMakeVisible (formattedText);
}

vt_hint_bar::~vt_hint_bar()
{
    manager->removeNonAutomatableListener (this, textParamIndex);
}

void vt_hint_bar::setFont (const Font& font)
{
    formattedText.setFont (font);
}

void vt_hint_bar::nonAutomatableParamChanged (int index, const var& value)
{
    if (index != textParamIndex)
        return;

    refresh.applyNowOrRefreshLater ([&] { showText (value); });
}

void vt_hint_bar::showText (const var& value)
{
    // The store starts with the int -1: no text.
    formattedText.setText (value.isString() ? value.toString() : String());
    repaint();
}

void vt_hint_bar::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
}

void vt_hint_bar::resized()
{
    formattedText.setBounds (getLocalBounds());

    // Without an enclosing VtPluginEditor the factor stays 1 and the font is 14 high; a factor of
    // 1.5 gives 21.
    float scale = 1.0f;
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* editor = dynamic_cast<VtPluginEditor*> (parent))
        {
            scale = vtScaleFactor ((double) editor->getScaleFactor());
            break;
        }

    // This replaces a font given through setFont at the next resize.
    formattedText.setFont (VtToolkitArt::regularFont().withHeight (14.0f * scale));
}

} // namespace juce
