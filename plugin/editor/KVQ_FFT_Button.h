#pragma once

#include <JuceHeader.h>
#include "plugin/shared/UiLook.h"
#include <functional>

/** A toggling button of the analyser settings window that draws itself
    without a look-and-feel: an image rendered by imageFunction when one is
    set (drawn at half scale, so it is rendered at twice the size), otherwise a
    rounded box in the state's colour with the text. */
class KVQ_FFT_Button : public juce::Button
{
public:
    /** Renders into the image for the button's width and height in the colour. */
    using ImageFunction = std::function<void (juce::Image&, const int& width, const int& height, const juce::Colour&)>;

    KVQ_FFT_Button();

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** Image opacity for the state: on 1, down 0.5, hovered 0.7, idle 0.4. */
    static float stateOpacity (bool on, bool highlighted, bool down) noexcept;
    /** The text centred in the bounds at 0.6 of the height, shortened with an
        ellipsis when too long. */
    void drawCentredText (juce::Graphics&, juce::Colour) const;

    ImageFunction imageFunction;
    bool imageMade = false;
    juce::Image buttonImage;
    juce::Colour hoverColour { 0x1affffff };
    juce::Colour downColour { 0x26ffffff };
    juce::Colour normalColour { 0x00ffffff };
    juce::Colour onColour { 0x26ffffff };
    juce::Colour contentColour { UiPalette::captionGrey() };

protected:
    /** Runs f into image for the current size; a side of 0 leaves the image empty. */
    void render (const ImageFunction& f, juce::Image& image);

private:
    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_Button)
};
