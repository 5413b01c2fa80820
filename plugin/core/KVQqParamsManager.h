#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include "library/params/ThreadBarierNonAutomatableParameter.h"
#include "library/commands/CommandListener.h"
#include "plugin/core/KVQqUndoManager.h"
#include "plugin/core/SnapshotStore.h"
#include "plugin/core/AutomatableParamIndex.h"
#include "plugin/core/NonAutomatableParamIndex.h"

/** Code held by ACCESSIBILITY COMMAND while a bulk operation applies values. */
enum AccessibilityCommandCode : int
{
    accessibilityIdle = 0,
    accessibilityCopy = 1,
    accessibilityPaste = 2,
    accessibilityPasteToAll = 3,
    accessibilityResetPreset = 4,
    accessibilityUndo = 5,
    accessibilityRedo = 6,
    accessibilitySnapshotRecall = 7
};

/** The product's parameter store: the 19 automatable parameters with their host
    parameters, the 57 non-automatable values with one cross-thread setter each,
    the lookups (kinds, ranges, defaults, texts, switch maps) that every control,
    the chart, the signal path and the unit bridge read, the 32 snapshots with
    their recall, the undo history, the copy/paste/undo/redo commands and the
    state tree. */
class KVQqParamsManager : public juce::VtParamsManager,
                          public juce::CommandListener,
                          private juce::AsyncUpdater
{
public:
    enum ParameterKind { continuousKind = 0, choiceKind = 1, boolKind = 2 };

    static constexpr const char* stateRootType = "KVQq_VT_1_0_6_BUILD";
    static constexpr const char* olderStateRootType = "KVQq_VT_0_9_0_BUILD";

    explicit KVQqParamsManager (juce::AudioProcessor* processor);
    ~KVQqParamsManager() override;

    //==============================================================================
    void setAutomatableValue (AutomatableParamListener* source, int index, float value) override;
    void setNonAutomatableValue (NonAutomatableParamListener* source, int index, juce::var value) override;

    bool handleCommand (juce::VtCommand* command) override;

    /** All parameters but SNAPSHOT back to their defaults, as one bulk operation. */
    void resetToDefaults();

    /** The whole state: 32 snapshots and the settings. Safe to call from any
        thread but the audio thread. Holds what was set last, also where it has
        not reached the store yet: a host parameter's write, a cross-thread
        setter's value. */
    juce::ValueTree writeState() const;

    /** Applies a state blob; false (and nothing changed) when it is not a usable state.

        On the message thread every listener hears the values at once. On any
        other thread the values, the snapshots and the selected row are in place
        when it returns (the audio path, the host parameters and writeState see
        them), but no listener list is walked there: the store announces the
        restored values from the message thread later, as one bulk operation.
        So a restore never runs alongside the message thread's work on the
        listeners, and it never waits for the message thread, which may itself
        be waiting for the restoring thread. */
    bool readState (const void* data, size_t size, bool isPresetLoad);

    /** Runs a restore announcement that is waiting for the message loop. */
    void runPendingRestoreAnnouncement()                           { restoreAnnouncer.handleUpdateNowIfNeeded(); }
    /** Whether a non-automatable value travels with the state (written; read unless excluded). */
    static bool isWrittenToState (int nonAutomatableIndex);
    /** Whether a restore takes a written value: live state, the unit's readings
        and the history's flags never come from a tree. */
    static bool isReadFromState (int nonAutomatableIndex);

    /** Runs a snapshot recall that is waiting for the message loop. */
    void runPendingRecall()                                        { handleUpdateNowIfNeeded(); }

    SnapshotStore& getSnapshots() noexcept                         { return snapshots; }
    const SnapshotStore& getSnapshots() const noexcept             { return snapshots; }
    KVQqUndoManager& getUndoHistory() noexcept                     { return undoHistory; }
    juce::AudioProcessor* getProcessor() const noexcept            { return processor; }

    /** The cross-thread setter of a non-automatable index, or nullptr. */
    juce::ThreadBarierNonAutomatableParameter* getSetter (int index) const   { return setters[index]; }

    //==============================================================================
    // Automatable parameter set
    static ParameterKind getParameterKind (int index);
    static int getVersionHint (int index);
    static double getDefaultValue (int index);
    static juce::StringArray getChoiceTexts (int index);
    static juce::NormalisableRange<double> getKnobRange (int index, bool quantized);
    /** Follows QUANTIZE KNOBS for the unit's knobs. */
    juce::NormalisableRange<double> getParameterRange (int index) const;
    juce::NormalisableRange<double> getPhysicalRange (int index) const;
    static float switchIndexToValue (int index, int position);
    static int valueToSwitchIndex (int index, float physicalValue);
    float getSwitchValue (int index) const;

    // Non-automatable value set
    static juce::var getNonAutomatableDefault (int index);
    static juce::NormalisableRange<double> getNonAutomatableRange (int index);

    /** A range over a sorted table of detents in tenths of a knob position. */
    static juce::NormalisableRange<double> makeDetentRange (std::vector<int> tenths);

private:
    void handleAsyncUpdate() override       { recallSnapshot (true); }
    void recallSnapshot (bool writeCode);
    void applyUndoEntry();
    void setBulk (int index, float value);
    void setCode (AccessibilityCommandCode code);
    bool readSnapshot (const juce::ValueTree& snapshot);
    void readSetting (const juce::ValueTree& setting, bool isPresetLoad);
    void announceRestoredValues();
    float latestValueForState (int index, int row) const;

    struct RestoreAnnouncer : juce::AsyncUpdater
    {
        explicit RestoreAnnouncer (KVQqParamsManager& s) : store (s) {}
        ~RestoreAnnouncer() override           { cancelPendingUpdate(); }
        void handleAsyncUpdate() override      { store.announceRestoredValues(); }
        KVQqParamsManager& store;
    };

    juce::AudioProcessor* processor;
    KVQqUndoManager undoHistory { *this };
    SnapshotStore snapshots { *this };
    juce::OwnedArray<juce::ThreadBarierNonAutomatableParameter> setters;
    RestoreAnnouncer restoreAnnouncer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqParamsManager)
};
