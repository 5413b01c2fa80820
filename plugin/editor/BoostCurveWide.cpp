#include "plugin/editor/BoostCurveWide.h"

#include "plugin/editor/KVQq_Encoder.h"

using namespace juce;

void BoostCurveWide::renderImage() { renderPeak ({ 22.5f, 16.0f, 6.33f, 15.635f, 13.5f, 3.5f, 3.0f }); }

// One click sets the curve; the store hears it from the knob, without a gesture.
void BoostCurveWide::mouseDown (const MouseEvent&) { encoder.setValue (encoder.getMaximum(), sendNotificationAsync); }
