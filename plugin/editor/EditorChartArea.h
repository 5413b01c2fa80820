#pragma once

#include "plugin/core/KVQqParamsManager.h"

class KVQqPluginInstance;

/** The seam where the editor's EQ chart goes: until the chart view is built
    into the editor, the chart area is this empty component, built and placed
    as the chart view will be. */
class EditorChartArea : public juce::Component
{
public:
    EditorChartArea (KVQqPluginInstance&, KVQqParamsManager&) {}
};
