/*
 * Paints a toggle button either from a cached image or as a rounded box with text. Setting
 * imageFunction before the button is sized selects the image path: resized renders the image and
 * paintButton then only scales and fades it. Without that function paintButton draws the box
 * afresh from the state colours.
 */
#include "plugin/editor/KVQ_FFT_Button.h"
#include "plugin/shared/UiLook.h"

using namespace juce;

KVQ_FFT_Button::KVQ_FFT_Button()
    : Button ("button")
{
    setClickingTogglesState (true);
}

void KVQ_FFT_Button::render (const ImageFunction& f, Image& image)
{
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        // Dropping the old image keeps a picture of an earlier size from being painted.
        image = {};
        return;
    }
    f (image, getWidth(), getHeight(), contentColour);
}

void KVQ_FFT_Button::resized()
{
    if (imageFunction != nullptr)
    {
        render (imageFunction, buttonImage);
        imageMade = true;
    }
}

float KVQ_FFT_Button::stateOpacity (bool on, bool highlighted, bool down) noexcept
{
    // On wins over pressed here, whereas the box colour in paintButton ranks pressed and hovered
    // above on.
    return on ? 1.0f : down      ? 0.5f
                   : highlighted ? 0.7f
                                 : 0.4f;
}

void KVQ_FFT_Button::drawCentredText (Graphics& g, Colour colour) const
{
    g.setColour (colour);
    // The lower limit keeps the font height above zero for a button without height.
    g.setFont (UiFonts::regular().withHeight (jmax (0.1f, 0.6f * (float) getHeight())));
    g.drawText (getButtonText(), getLocalBounds(), Justification::centred, true);
}

void KVQ_FFT_Button::paintButton (Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    const float a = stateOpacity (on, highlighted, down);

    if (imageMade)
    {
        g.setOpacity (a);
        g.drawImageTransformed (buttonImage, AffineTransform::scale (0.5f));
        return;
    }

    const float h = (float) getHeight();
    g.setColour (down ? downColour : highlighted ? hoverColour
                                 : on            ? onColour
                                                 : normalColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), h, 0.15f * h);
    drawCentredText (g, contentColour.withAlpha (a));
}
