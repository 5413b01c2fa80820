#pragma once

#include <JuceHeader.h>

/** The analyser's round power button: a metallic body with a dark face that
    lights red while on, drawn from three images rendered when it is sized. */
class KVQ_FFT_MainButton : public juce::Button
{
public:
    /** Sizes in pixels for a button of height H (70/78 of H is the body). */
    struct Geometry
    {
        explicit Geometry (int height);

        int height;
        int body;   // g, even
        float unit; // u = g / 70
        int shadow; // m, even
        int disc1, disc2, disc3;
        int face; // U, of disc3's parity
    };

    KVQ_FFT_MainButton();

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Image bodyImage, litImage, vignetteImage;

private:
    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_MainButton)
};
