#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"

namespace juce
{

/** Base of a plug-in's processor: owns the parameter store and hands its host
    parameters to the host in index order. Gives the processor operations a
    product may leave alone a fixed default. */
class VtPluginInstance : public AudioProcessor
{
public:
    VtPluginInstance (std::unique_ptr<VtParamsManager> store, const BusesProperties& buses);
    ~VtPluginInstance() override;

    VtParamsManager* getParamsManager() const noexcept { return store.get(); }

    const String getName() const override { return "VT KVQ"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (AudioBuffer<float>&, MidiBuffer&) override {}
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const String getProgramName (int) override { return {}; }
    void changeProgramName (int, const String&) override {}

    void getStateInformation (MemoryBlock&) override {}
    void getCurrentProgramStateInformation (MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    void setCurrentProgramStateInformation (const void*, int) override {}

private:
    std::unique_ptr<VtParamsManager> store;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtPluginInstance)
};

} // namespace juce
