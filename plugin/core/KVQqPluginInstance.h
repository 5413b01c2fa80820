#pragma once

#include <JuceHeader.h>
#include "library/processor/VtPluginInstance.h"
#include "plugin/core/KVQqParamsManager.h"
#include "library/commands/CommandManager.h"

// The product's audio processor and the command queue of its instance.
// For now it only passes audio through.
class KVQqPluginInstance : public juce::VtPluginInstance,
                           public juce::CommandManager
{
public:
    KVQqPluginInstance();
    ~KVQqPluginInstance() override;

    KVQqParamsManager& getProductParams() const noexcept   { return *params; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::VtPluginInstance::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

private:
    KVQqParamsManager* params;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqPluginInstance)
};
