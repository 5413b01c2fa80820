#pragma once

#include <JuceHeader.h>
#include "library/processor/VtPluginInstance.h"
#include "library/analysis/VtFftProcessor.h"
#include "library/commands/CommandManager.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/core/KVQqUserDialogs.h"
#include "plugin/core/MidiEventsGenerator.h"
#include "plugin/core/OutputStage.h"
#include "plugin/core/VKVQ_DspEqManager.h"
#include "plugin/hardware/UnitClaim.h"

/** The product's audio processor: the object through which every call of the host
    enters the plug-in. It owns the product store (through its base), the signal
    path and the output stage, is the command queue of its instance, and keeps the
    preset files and the factory presets. Its unit claim finds and holds the
    unit this instance talks to.

    Everything but the audio callbacks and the state hooks runs on the message
    thread. A host may save or restore state from its own thread.

    The audio path takes ENGAGE, THD, MAKEUP and the filter values from the host
    parameters at the start of each block, so a host's change is heard in the
    next block whether or not the message thread has run since. */
class KVQqPluginInstance : public juce::VtPluginInstance,
                           public juce::CommandManager
{
public:
    KVQqPluginInstance();
    ~KVQqPluginInstance() override;

    KVQqParamsManager& getProductParams() const noexcept { return *params; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::VtPluginInstance::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Preset files
    static juce::File getPresetFolder();
    static void findPresetFiles (const juce::File& folder, juce::Array<juce::File>& results);

    /** Loads a preset file as a preset: a file of another plug-in or version
        raises a warning and changes nothing; an unreadable or broken file changes
        nothing. Returns true when the preset was applied. */
    bool loadPresetFile (const juce::File& file);

    /** Writes the factory presets that are missing from the preset folder. */
    void installFactoryPresets();

    /** Open the save or load chooser; their answers arrive in savePresetChosen and
        loadPresetChosen. */
    void launchSavePresetChooser();
    void launchLoadPresetChooser();

    /** The chooser's answer; an empty file means cancelled. */
    void savePresetChosen (const juce::File& chosen);
    void loadPresetChosen (const juce::File& chosen);

    /** Where the next preset chooser opens. */
    juce::File getPresetChooserFolder() const { return presetChooserFolder; }

    /** Replaces the file choosers and alert windows (tests answer them). */
    void setUserDialogs (std::unique_ptr<KVQqUserDialogs> newDialogs);

    //==============================================================================
    // For diagnostics and tests; not while the audio thread runs.
    VKVQ_DspEqManager& getSignalPath() noexcept { return signalPath; }
    const OutputStage& getOutputStage() const noexcept { return outputStage; }

    /** The analyser's engine: the editor's analyser view attaches its chart builder here. */
    juce::VtFftProcessor& getAnalysisEngine() noexcept { return analysisEngine; }
    const std::vector<juce::AudioBuffer<float>>& getAnalyserBuffers() const noexcept { return analyserBuffers; }

    //==============================================================================
    /** The preset dialogs, reset, hardware revert and the unit selector arrive
        here as commands that no listener took. */
    void unhandledCommand (std::unique_ptr<juce::VtCommand> command) override;

    //==============================================================================
    // Unit connection (message thread): the unit claim's
    UnitClaim& getUnitClaim() noexcept { return unitClaim; }
    void releaseUnit() { unitClaim.releaseUnit(); }
    void connectUnit (juce::int64 serial) { unitClaim.connectUnit (serial); }
    KVQqHidBridge* getHidBridge() const noexcept { return unitClaim.getBridge(); }
    KVQqHidManager* getUnitManager() const noexcept { return unitClaim.getUnitManager(); }

private:
    void writePreset (const juce::File& target);
    void followOutputStageParameters() noexcept;

    KVQqParamsManager* params;
    std::unique_ptr<juce::VtCommand> pendingCommand;
    VKVQ_DspEqManager signalPath;
    std::unique_ptr<KVQqUserDialogs> dialogs; // owns the open preset chooser
    juce::File presetChooserFolder;
    MidiEventsGenerator sysExGenerator;
    juce::VtFftProcessor analysisEngine;
    std::vector<juce::AudioBuffer<float>> analyserBuffers; // input side, output side; sized by the engine
    OutputStage outputStage;
    float outputStageValues[NUM_AUTOMATABLE_PARAMS] {}; // audio thread: what the stage took last

    // Last: its timer and its unit go first, before anything a selector offer
    // or a unit's values could reach.
    UnitClaim unitClaim;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KVQqPluginInstance)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqPluginInstance)
};
