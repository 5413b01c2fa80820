#pragma once

#include "library/editor/VtPluginEditor.h"
#include "library/processor/VtPluginInstance.h"

#include <memory>

namespace kvqtest
{
/** A processor with an empty store, just enough to build editors on. */
struct BareProcessor : juce::VtPluginInstance
{
    BareProcessor() : juce::VtPluginInstance (std::make_unique<juce::VtParamsManager> (nullptr), BusesProperties()) {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

/** A VtPluginEditor whose tests may designate the scale value. */
struct ScaledEditor : juce::VtPluginEditor
{
    explicit ScaledEditor (juce::AudioProcessor& p) : juce::VtPluginEditor (p) {}
    using juce::VtPluginEditor::setScaleValueIndex;
};
}
