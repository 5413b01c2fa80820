#include "plugin/editor/BoostCurveNarrow.h"

#include "plugin/editor/KVQq_Encoder.h"

using namespace juce;

void BoostCurveNarrow::renderImage() { renderPeak ({ 28.0f, 11.5f, 4.1f, 9.0f, 4.5f, 6.0f, 3.5f }); }

// One click sets the curve; the store hears it from the knob, without a gesture.
void BoostCurveNarrow::mouseDown (const MouseEvent&) { encoder.setValue (encoder.getMinimum(), sendNotificationAsync); }
