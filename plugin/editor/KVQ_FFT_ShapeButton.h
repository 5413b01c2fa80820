#pragma once

#include "plugin/editor/KVQ_FFT_Button.h"

/** A settings button shown only as an icon (the shape), bright when on and
    dim when off. */
class KVQ_FFT_ShapeButton : public KVQ_FFT_Button
{
public:
    KVQ_FFT_ShapeButton() = default;

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    ImageFunction shapeFunction;
    juce::Image shapeImage;

private:
    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_ShapeButton)
};
