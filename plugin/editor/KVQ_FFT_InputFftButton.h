#pragma once

#include "plugin/editor/KVQ_FFT_TextButton.h"

/** A channel button: the text button's look, which it keeps when disabled. */
class KVQ_FFT_InputFftButton : public KVQ_FFT_TextButton
{
public:
    KVQ_FFT_InputFftButton() = default;

    void paintButton (juce::Graphics& g, bool, bool) override { paintEnabled (g); }

private:
    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_InputFftButton)
};
