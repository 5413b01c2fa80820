#pragma once

#include "plugin/editor/KVQ_FFT_ShapeButton.h"

/** A settings button with its text in a thin rounded outline (2.5 % of its
    height), filled while on; dimmed when disabled. */
class KVQ_FFT_TextButton : public KVQ_FFT_ShapeButton
{
public:
    KVQ_FFT_TextButton() = default;

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Path bodyPath, outlinePath;

protected:
    /** The enabled look, whatever the enabled state. */
    void paintEnabled (juce::Graphics&);

private:
    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_TextButton)
};
