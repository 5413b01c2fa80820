#include "plugin/editor/BoostCurvePictogram.h"

#include "plugin/editor/KVQq_Encoder.h"

using namespace juce;

void BoostCurvePictogram::renderImage()
{
    // In units of a 60-wide pictogram, in End order.
    static constexpr Peak peaks[] {
        { 28.0f, 11.5f, 4.1f, 9.0f, 4.5f, 6.0f, 3.5f },
        { 22.5f, 16.0f, 6.33f, 15.635f, 13.5f, 3.5f, 3.0f },
    };

    renderPeak (peaks[(int) end]);
}

// One click is one edit, made through the knob so that it shows it too.
void BoostCurvePictogram::mouseDown (const MouseEvent&)
{
    encoder.setValueAsOneEdit (end == End::maximum ? encoder.getMaximum() : encoder.getMinimum());
}
